#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/result.hpp"
#include "config/window_icon.hpp"

namespace zarv::desktop {

// ---- Key equivalents -----------------------------------------------------------------------

enum class Modifier : std::uint8_t { Shift = 1, Control = 2, Option = 4, Command = 8 };

class Modifiers {
 public:
  constexpr Modifiers() = default;
  constexpr Modifiers(std::initializer_list<Modifier> modifiers) {
    for (Modifier modifier : modifiers) bits_ |= static_cast<std::uint8_t>(modifier);
  }
  constexpr bool has(Modifier modifier) const {
    return (bits_ & static_cast<std::uint8_t>(modifier)) != 0;
  }
  constexpr bool empty() const { return bits_ == 0; }
  bool operator==(const Modifiers&) const = default;

 private:
  std::uint8_t bits_ = 0;
};

// A key (a lower-case letter) with the modifiers held with it, as the menu stores it.
struct KeyEquivalent {
  char key = 0;
  Modifiers modifiers;
  bool operator==(const KeyEquivalent&) const = default;
};

// ---- Items ---------------------------------------------------------------------------------

enum class PredefinedKind {
  Separator,
  Copy,
  Cut,
  Paste,
  SelectAll,
  Undo,
  Redo,
  Minimize,
  Maximize,
  Fullscreen,
  Hide,
  HideOthers,
  ShowAll,
  CloseWindow,
  Quit,
  About,
  Services,
  BringAllToFront,
};

// The system action an item performs; the platform carries each one out.
enum class MenuAction {
  None,
  Copy,
  Cut,
  Paste,
  SelectAll,
  Undo,
  Redo,
  Miniaturize,
  Zoom,
  ToggleFullScreen,
  Hide,
  HideOtherApplications,
  UnhideAllApplications,
  PerformClose,
  Terminate,
  ShowAboutPanel,
  ArrangeInFront,
};

// What the About panel shows; every field is optional.
struct AboutInfo {
  std::optional<std::string> name;
  std::optional<std::string> version;
  std::optional<std::string> short_version;
  std::optional<std::vector<std::string>> authors;
  std::optional<std::string> comments;
  std::optional<std::string> copyright;
  std::optional<std::string> license;
  std::optional<std::string> website;
  std::optional<std::string> website_label;
  std::optional<std::string> credits;
  std::optional<app::WindowIcon> icon;
};

// A native object the platform made for a menu, submenu or item. Destroying it releases the
// native object.
class NativeMenuObject {
 public:
  virtual ~NativeMenuObject() = default;
};

// A native menu item of one fixed kind.
struct PredefinedItem {
  std::string id;
  PredefinedKind kind = PredefinedKind::Separator;
  std::string text;  // as stored, "&" marks included; empty for a separator
  std::optional<KeyEquivalent> key;
  MenuAction action = MenuAction::None;
  bool enabled = true;
  std::optional<AboutInfo> about;  // About items only
  std::unique_ptr<NativeMenuObject> native;
};

struct Submenu {
  std::string id;
  std::string text;  // as stored
  bool enabled = true;
  std::vector<PredefinedItem> items;
  std::uint32_t native_serial = 0;  // the counter value taken by its native menu object
  std::unique_ptr<NativeMenuObject> native;
};

using MenuEntry = std::variant<Submenu, PredefinedItem>;

// A menu bar: its top-level entries in order.
struct Menu {
  std::string id;
  std::vector<MenuEntry> entries;
  std::uint32_t native_serial = 0;
  std::unique_ptr<NativeMenuObject> native;
};

const std::string& entry_id(const MenuEntry& entry);

// The item with that id, among the menu's top-level items and its submenus' items.
const PredefinedItem* find_item(const Menu& menu, std::string_view id);

// ---- Creation ------------------------------------------------------------------------------

// Makes the native objects of a menu. Each call is made once the model of the thing exists (a
// submenu's items and a menu's entries are created before it); a failure is returned as an Error.
class MenuFactory {
 public:
  virtual Result<std::unique_ptr<NativeMenuObject>> create_item(const PredefinedItem& item) = 0;
  virtual Result<std::unique_ptr<NativeMenuObject>> create_submenu(const Submenu& submenu) = 0;
  virtual Result<std::unique_ptr<NativeMenuObject>> create_menu(const Menu& menu) = 0;

 protected:
  ~MenuFactory() = default;
};

// The kind's default text as stored; for Hide, Quit and About it is formed from the application
// name and trimmed.
std::string default_item_text(PredefinedKind kind, std::string_view application_name);
std::optional<KeyEquivalent> default_key_equivalent(PredefinedKind kind);
MenuAction item_action(PredefinedKind kind);

// Creates an item with a generated id. Without a text the kind's default is used.
Result<PredefinedItem> create_predefined_item(MenuFactory& factory, PredefinedKind kind,
                                              std::string_view application_name,
                                              std::optional<std::string> text = std::nullopt,
                                              std::optional<AboutInfo> about = std::nullopt);

// Creates a submenu from its items, with the given id or a generated one.
Result<Submenu> create_submenu(MenuFactory& factory, std::optional<std::string> id,
                               std::string text, std::vector<PredefinedItem> items);

Result<Menu> create_menu(MenuFactory& factory, std::vector<MenuEntry> entries);

}  // namespace zarv::desktop
