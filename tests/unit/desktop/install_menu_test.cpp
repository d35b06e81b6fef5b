/*
 * Installs menus in the fake toolkit and checks which registrations reach it.
 * install_application_menu registers the whole menu first, then the submenu with the window id,
 * then the one with the help id; it looks only at top-level submenus and stops at the first error.
 * The fixture's helpers make entries through the real creation functions, and the fake's
 * registered list shows what was accepted, in order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/default_menu.hpp"
#include "desktop/menu_id.hpp"
#include "fake_menus.hpp"
#include "program_record.hpp"

namespace zarv::desktop {
namespace {

using testing::FakeMenus;

class InstallMenuTest : public ::testing::Test {
 protected:
  Submenu submenu(std::optional<std::string> id, std::vector<PredefinedItem> items = {}) {
    // The result is unwrapped unchecked, here and in the two helpers below, so they need a fake
    // whose fail_creation is 0.
    return std::move(create_submenu(menus, std::move(id), "Sub", std::move(items))).value();
  }
  PredefinedItem item(std::optional<std::string> id = std::nullopt) {
    PredefinedItem made =
        std::move(create_predefined_item(menus, PredefinedKind::Copy, "App")).value();
    // The id is replaced after creation, so the fake's log still holds the generated one.
    if (id) made.id = *id;
    return made;
  }
  Menu menu(std::vector<MenuEntry> entries) {
    return std::move(create_menu(menus, std::move(entries))).value();
  }

  FakeMenus menus;
};

TEST_F(InstallMenuTest, TheDefaultMenuBecomesTheMainMenuWithItsWindowAndHelpSubmenus) {
  testing::ProgramRecord context;
  auto built = build_default_menu(menus, "ZARV Terminal", context.package_info, context.config);
  ASSERT_TRUE(built.ok());
  ASSERT_TRUE(install_application_menu(menus, built.value()).ok());
  EXPECT_EQ(menus.registered, (std::vector<std::string>{"main:" + built.value().id,
                                                        "windows:" + std::string(kWindowMenuId),
                                                        "help:" + std::string(kHelpMenuId)}));
}

TEST_F(InstallMenuTest, SkipsReservedIdsThatAreMissingNotSubmenusOrNotAtTheTopLevel) {
  struct Case {
    std::string name;
    std::vector<MenuEntry> entries;
  };
  std::vector<Case> cases;
  cases.push_back({"missing", {}});
  cases.back().entries.emplace_back(submenu(std::nullopt));
  cases.push_back({"items with the reserved ids", {}});
  // The ids are right but the kind is wrong: a top-level entry must also be a submenu to be
  // registered.
  cases.back().entries.emplace_back(item(std::string(kWindowMenuId)));
  cases.back().entries.emplace_back(item(std::string(kHelpMenuId)));
  cases.push_back({"below the top level", {}});
  {
    std::vector<PredefinedItem> nested;
    nested.push_back(item(std::string(kWindowMenuId)));
    nested.push_back(item(std::string(kHelpMenuId)));
    cases.back().entries.emplace_back(submenu(std::nullopt, std::move(nested)));
  }

  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    menus.registered.clear();
    // The entries are moved out of the case, hence the non-const loop. The menu's id is generated
    // anew each round, so the expectation reads it from the menu.
    Menu installed = menu(std::move(c.entries));
    ASSERT_TRUE(install_application_menu(menus, installed).ok());
    EXPECT_EQ(menus.registered, std::vector<std::string>{"main:" + installed.id});
  }
}

TEST_F(InstallMenuTest, OnlyTheSubmenuThatIsPresentIsRegistered) {
  std::vector<MenuEntry> entries;
  entries.emplace_back(submenu(std::string(kHelpMenuId)));
  Menu installed = menu(std::move(entries));
  ASSERT_TRUE(install_application_menu(menus, installed).ok());
  EXPECT_EQ(menus.registered,
            (std::vector<std::string>{"main:" + installed.id, "help:" + std::string(kHelpMenuId)}));
}

TEST_F(InstallMenuTest, ARegistrationErrorEndsTheInstall) {
  struct Case {
    std::string failing;
    // The kinds accepted before the failure. When windows fails, main is already registered and
    // stays so, and help is not tried.
    std::vector<std::string> registered;
  };
  for (const Case& c : std::vector<Case>{
           {"main", {}},
           {"windows", {"main"}},
           {"help", {"main", "windows"}},
       }) {
    SCOPED_TRACE(c.failing);
    menus = FakeMenus{};
    menus.fail_registration = c.failing;
    std::vector<MenuEntry> entries;
    // Both reserved submenus are present, so without the error all three registrations would be
    // made.
    entries.emplace_back(submenu(std::string(kWindowMenuId)));
    entries.emplace_back(submenu(std::string(kHelpMenuId)));
    Menu installed = menu(std::move(entries));

    auto result = install_application_menu(menus, installed);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().message, "cannot register the " + c.failing + " menu");
    std::vector<std::string> kinds;
    // The main menu's id is generated, so only the part before the colon is compared: "main:12"
    // becomes "main".
    for (const std::string& entry : menus.registered)
      kinds.push_back(entry.substr(0, entry.find(':')));
    EXPECT_EQ(kinds, c.registered);
  }
}

}  // namespace
}  // namespace zarv::desktop
