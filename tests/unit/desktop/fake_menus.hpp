#pragma once

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "desktop/menu_platform.hpp"

namespace zarv::desktop::testing {

// The counter value a generated id stands for, if it is one.
inline std::optional<std::uint32_t> serial_of(const std::string& id) {
  std::uint32_t value = 0;
  auto [end, error] = std::from_chars(id.data(), id.data() + id.size(), value);
  if (error != std::errc{} || end != id.data() + id.size()) return std::nullopt;
  return value;
}

// A toolkit that records what it is asked to make and do. Its native objects count themselves,
// so a test sees whether everything made was released.
class FakeMenus final : public MenuPlatform {
 public:
  struct Created {
    std::string what;  // "item", "submenu" or "menu"
    std::string id;
    std::string text;  // item and submenu text as stored
    std::optional<PredefinedKind> kind;
    std::vector<std::uint32_t> serials;  // counter values the object carries, in the order taken
  };

  std::string name = "ZARV Terminal";
  int fail_creation = 0;                         // the creation (1 = first) that fails; 0 for none
  std::optional<std::string> fail_registration;  // "main", "windows" or "help"

  std::vector<Created> created;
  int live = 0;
  std::vector<std::string> registered;  // "main:ID", "windows:ID", "help:ID"
  std::vector<MenuAction> performed;
  MenuActivationRoute route;

  std::string application_name() const override { return name; }
  void route_activations(MenuActivationRoute r) override { route = std::move(r); }

  Result<std::unique_ptr<NativeMenuObject>> create_item(const PredefinedItem& item) override {
    Created entry{"item", item.id, item.text, item.kind, {}};
    if (auto serial = serial_of(item.id)) entry.serials.push_back(*serial);
    return make(std::move(entry));
  }
  Result<std::unique_ptr<NativeMenuObject>> create_submenu(const Submenu& submenu) override {
    Created entry{"submenu", submenu.id, submenu.text, std::nullopt, {}};
    if (auto serial = serial_of(submenu.id)) entry.serials.push_back(*serial);
    entry.serials.push_back(submenu.native_serial);
    return make(std::move(entry));
  }
  Result<std::unique_ptr<NativeMenuObject>> create_menu(const Menu& menu) override {
    Created entry{"menu", menu.id, "", std::nullopt, {}};
    if (auto serial = serial_of(menu.id)) entry.serials.push_back(*serial);
    entry.serials.push_back(menu.native_serial);
    return make(std::move(entry));
  }

  Result<void> set_main_menu(const Menu& menu) override { return record("main", menu.id); }
  Result<void> set_windows_menu(const Submenu& submenu) override {
    return record("windows", submenu.id);
  }
  Result<void> set_help_menu(const Submenu& submenu) override { return record("help", submenu.id); }
  void perform(const PredefinedItem& item) override { performed.push_back(item.action); }

  // The id of the first item of that kind that was made.
  std::string item_id(PredefinedKind kind) const {
    for (const Created& entry : created) {
      if (entry.kind == kind) return entry.id;
    }
    return "";
  }

 private:
  class Native final : public NativeMenuObject {
   public:
    explicit Native(int& live) : live_(live) { ++live_; }
    ~Native() override { --live_; }

   private:
    int& live_;
  };

  Result<std::unique_ptr<NativeMenuObject>> make(Created entry) {
    created.push_back(std::move(entry));
    if (static_cast<int>(created.size()) == fail_creation) {
      return Error{"cannot make native object " + std::to_string(fail_creation)};
    }
    return std::unique_ptr<NativeMenuObject>(std::make_unique<Native>(live));
  }

  Result<void> record(const std::string& what, const std::string& id) {
    if (fail_registration == what) return Error{"cannot register the " + what + " menu"};
    registered.push_back(what + ":" + id);
    return {};
  }
};

}  // namespace zarv::desktop::testing
