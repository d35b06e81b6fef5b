/*
 * Builds the default application menu against a recording fake toolkit and compares it with a
 * written-out table of submenus, items, keys and actions. The build makes its native objects one
 * at a time through the fake, draws ids and serials from one shared counter, and returns a menu
 * that owns what was made. The tests therefore read two records: the returned menu for structure
 * and texts, and the fake's log and live count for creation order, failure and release. Their
 * numbers rest on 21 items, 6 submenus and 1 menu, 28 native objects in all.
 */
#include "desktop/default_menu.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "desktop/menu_id.hpp"
#include "desktop/menu_text.hpp"
#include "fake_menus.hpp"
#include "program_record.hpp"

namespace zarv::desktop {
namespace {

using enum PredefinedKind;
using testing::FakeMenus;

constexpr Modifiers kCommand{Modifier::Command};

struct ExpectedItem {
  PredefinedKind kind;
  // The text as the item holds it, ampersand marks included; shown is the same text after
  // clean_menu_text. Both are empty for a separator.
  std::string stored;
  std::string shown;
  std::optional<KeyEquivalent> key;
  MenuAction action;
};

struct ExpectedSubmenu {
  // Set for a submenu with a fixed id; empty means the id must be a generated number.
  std::optional<std::string> reserved_id;
  std::string text;
  std::vector<ExpectedItem> items;
};

// These two must stand before kDefaultMenu, which copies them while it is initialised; objects in
// one source file are initialised in order of definition.
const ExpectedItem kSeparator{Separator, "", "", std::nullopt, MenuAction::None};
const ExpectedItem kCloseWindow{CloseWindow, "C&lose Window", "Close Window",
                                KeyEquivalent{'w', kCommand}, MenuAction::PerformClose};

const std::vector<ExpectedSubmenu> kDefaultMenu = {
    {std::nullopt,
     "ZARV Terminal",
     {
         {About, "About ZARV Terminal", "About ZARV Terminal", std::nullopt,
          MenuAction::ShowAboutPanel},
         kSeparator,
         {Services, "Services", "Services", std::nullopt, MenuAction::None},
         kSeparator,
         {Hide, "Hide ZARV Terminal", "Hide ZARV Terminal", KeyEquivalent{'h', kCommand},
          MenuAction::Hide},
         {HideOthers, "Hide Others", "Hide Others",
          KeyEquivalent{'h', {Modifier::Option, Modifier::Command}},
          MenuAction::HideOtherApplications},
         kSeparator,
         {Quit, "Quit ZARV Terminal", "Quit ZARV Terminal", KeyEquivalent{'q', kCommand},
          MenuAction::Terminate},
     }},
    {std::nullopt, "File", {kCloseWindow}},
    {std::nullopt,
     "Edit",
     {
         {Undo, "Undo", "Undo", KeyEquivalent{'z', kCommand}, MenuAction::Undo},
         {Redo, "Redo", "Redo", KeyEquivalent{'z', {Modifier::Shift, Modifier::Command}},
          MenuAction::Redo},
         kSeparator,
         {Cut, "Cu&t", "Cut", KeyEquivalent{'x', kCommand}, MenuAction::Cut},
         {Copy, "&Copy", "Copy", KeyEquivalent{'c', kCommand}, MenuAction::Copy},
         {Paste, "&Paste", "Paste", KeyEquivalent{'v', kCommand}, MenuAction::Paste},
         {SelectAll, "Select &All", "Select All", KeyEquivalent{'a', kCommand},
          MenuAction::SelectAll},
     }},
    {std::nullopt,
     "View",
     {{Fullscreen, "Toggle Full Screen", "Toggle Full Screen",
       KeyEquivalent{'f', {Modifier::Control, Modifier::Command}}, MenuAction::ToggleFullScreen}}},
    {std::string(kWindowMenuId),
     "Window",
     {
         {Minimize, "&Minimize", "Minimize", KeyEquivalent{'m', kCommand}, MenuAction::Miniaturize},
         {Maximize, "Zoom", "Zoom", std::nullopt, MenuAction::Zoom},
         kSeparator,
         kCloseWindow,
     }},
    {std::string(kHelpMenuId), "Help", {}},
};

class DefaultMenuTest : public ::testing::Test {
 protected:
  // The name goes through the fake's application_name(), while the package information keeps its
  // own, so a test can change one and see the other stay. The menu's native objects refer to
  // menus.live, so the returned menu must be destroyed before the fixture.
  Result<Menu> build(std::string_view name = "ZARV Terminal") {
    menus.name = std::string(name);
    return build_default_menu(menus, menus.application_name(), context.package_info,
                              context.config);
  }

  testing::ProgramRecord context;
  FakeMenus menus;
};

TEST_F(DefaultMenuTest, HasTheSixSubmenusWithTheirItemsTextsKeysAndActions) {
  auto menu = build();
  ASSERT_TRUE(menu.ok()) << menu.error().message;
  // Fatal on a mismatch, since the loop below indexes the entries by their position in the table.
  ASSERT_EQ(menu.value().entries.size(), kDefaultMenu.size());

  for (std::size_t s = 0; s < kDefaultMenu.size(); ++s) {
    const ExpectedSubmenu& expected = kDefaultMenu[s];
    SCOPED_TRACE(expected.text);
    const auto* submenu = std::get_if<Submenu>(&menu.value().entries[s]);
    ASSERT_NE(submenu, nullptr);
    EXPECT_EQ(submenu->text, expected.text);
    EXPECT_TRUE(submenu->enabled);
    if (expected.reserved_id) {
      EXPECT_EQ(submenu->id, *expected.reserved_id);
    } else {
      // serial_of accepts only an id that is wholly a decimal number fitting 32 bits, such as
      // "17".
      EXPECT_TRUE(testing::serial_of(submenu->id)) << submenu->id;
    }
    ASSERT_EQ(submenu->items.size(), expected.items.size());
    for (std::size_t i = 0; i < expected.items.size(); ++i) {
      const PredefinedItem& item = submenu->items[i];
      const ExpectedItem& want = expected.items[i];
      SCOPED_TRACE(want.shown.empty() ? "separator" : want.shown);
      EXPECT_EQ(item.kind, want.kind);
      EXPECT_EQ(item.text, want.stored);
      EXPECT_EQ(clean_menu_text(item.text), want.shown);
      EXPECT_EQ(item.key, want.key);
      EXPECT_EQ(item.action, want.action);
      EXPECT_TRUE(item.enabled);
      EXPECT_TRUE(testing::serial_of(item.id)) << item.id;
      EXPECT_NE(item.native, nullptr);
      EXPECT_EQ(item.about.has_value(), want.kind == About);
    }
  }
}

TEST_F(DefaultMenuTest, TheAboutItemCarriesOnlyTheNameAndVersion) {
  auto menu = build();
  ASSERT_TRUE(menu.ok());
  // The fake's log supplies the generated id; find_item then has to look inside the submenus, as
  // About sits in the first one.
  const PredefinedItem* about = find_item(menu.value(), menus.item_id(About));
  ASSERT_NE(about, nullptr);
  ASSERT_TRUE(about->about);
  EXPECT_EQ(about->about->name, "ZARV Terminal");
  EXPECT_EQ(about->about->version, "0.0.1");
  EXPECT_FALSE(about->about->authors);
  EXPECT_FALSE(about->about->copyright);
  EXPECT_FALSE(about->about->short_version);
  EXPECT_FALSE(about->about->icon);
}

// The Window and Help submenus are made first, though they come last in the finished menu. Each
// submenu is made from finished items and the menu from finished submenus, so an item always
// precedes its submenu and the menu ends the list.
TEST_F(DefaultMenuTest, IsCreatedInTheFixedOrderItemsBeforeTheirSubmenu) {
  ASSERT_TRUE(build().ok());
  std::vector<std::string> order;
  for (const auto& entry : menus.created) {
    // A separator has no text and so appears as "item:"; the menu has none either and is listed by
    // its kind alone.
    order.push_back(entry.what == "menu" ? "menu" : entry.what + ":" + entry.text);
  }
  const std::vector<std::string> expected = {"item:&Minimize",
                                             "item:Zoom",
                                             "item:",
                                             "item:C&lose Window",
                                             "submenu:Window",
                                             "submenu:Help",
                                             "item:About ZARV Terminal",
                                             "item:",
                                             "item:Services",
                                             "item:",
                                             "item:Hide ZARV Terminal",
                                             "item:Hide Others",
                                             "item:",
                                             "item:Quit ZARV Terminal",
                                             "submenu:ZARV Terminal",
                                             "item:C&lose Window",
                                             "submenu:File",
                                             "item:Undo",
                                             "item:Redo",
                                             "item:",
                                             "item:Cu&t",
                                             "item:&Copy",
                                             "item:&Paste",
                                             "item:Select &All",
                                             "submenu:Edit",
                                             "item:Toggle Full Screen",
                                             "submenu:View",
                                             "menu"};
  EXPECT_EQ(order, expected);
}

// Every generated id and every native menu object takes the next value of the one counter, in
// creation order, so the values are unique and without gaps.
TEST_F(DefaultMenuTest, IdsComeFromTheOneCounterAndAreUnique) {
  // One number drawn before the build and one after bracket it: with before at 10, the 33 numbers
  // taken must be 11 to 43, and after must be 44.
  std::uint32_t before = next_menu_serial();
  auto menu = build();
  std::uint32_t after = next_menu_serial();
  ASSERT_TRUE(menu.ok());

  std::vector<std::uint32_t> taken;
  for (const auto& entry : menus.created) {
    // Each log entry lists the number of its id ahead of its native serial, so comparing without
    // sorting also fixes the order in which the numbers are drawn.
    taken.insert(taken.end(), entry.serials.begin(), entry.serials.end());
  }
  // 21 items, 4 submenus with generated ids and 2 with reserved ones, and the menu.
  ASSERT_EQ(taken.size(), 21u + 4 * 2 + 2 + 2);
  for (std::size_t i = 0; i < taken.size(); ++i) EXPECT_EQ(taken[i], before + 1 + i);
  EXPECT_EQ(after, before + 1 + taken.size());

  // A set drops duplicates, so its size reaches 1 + 6 + 21 = 28 only if no two ids are alike.
  std::set<std::string> ids{menu.value().id};
  for (const MenuEntry& entry : menu.value().entries) {
    ids.insert(entry_id(entry));
    for (const PredefinedItem& item : std::get<Submenu>(entry).items) ids.insert(item.id);
  }
  EXPECT_EQ(ids.size(), 1u + 6 + 21);
  EXPECT_TRUE(ids.contains(std::string(kWindowMenuId)));
  EXPECT_TRUE(ids.contains(std::string(kHelpMenuId)));
}

TEST_F(DefaultMenuTest, AnEmptyApplicationNameLeavesTheBareVerbs) {
  auto menu = build("");
  ASSERT_TRUE(menu.ok());
  // Positions count the separators too: About is 0, Hide is 4 and Quit is 7.
  const auto& items = std::get<Submenu>(menu.value().entries[0]).items;
  EXPECT_EQ(items[0].text, "About");
  EXPECT_EQ(items[4].text, "Hide");
  EXPECT_EQ(items[7].text, "Quit");
  // The submenu keeps the package's name.
  EXPECT_EQ(std::get<Submenu>(menu.value().entries[0]).text, "ZARV Terminal");
}

TEST_F(DefaultMenuTest, KeepsItsNativeObjectsUntilItIsReleased) {
  {
    auto menu = build();
    ASSERT_TRUE(menu.ok());
    EXPECT_EQ(menus.live, 28);
  }
  EXPECT_EQ(menus.live, 0);
}

TEST_F(DefaultMenuTest, TheFirstFailedCreationEndsTheBuildAndReleasesWhatWasMade) {
  // Every creation fails once, from the first item of Window to the menu itself, so each partly
  // built state is covered.
  for (int failing = 1; failing <= 28; ++failing) {
    SCOPED_TRACE("creation " + std::to_string(failing));
    // A fresh fake clears the log and the count. The previous round's result is already out of
    // scope; native objects still alive here would later take live below zero.
    menus = FakeMenus{};
    menus.fail_creation = failing;
    auto menu = build();
    ASSERT_FALSE(menu.ok());
    EXPECT_EQ(menu.error().message, "cannot make native object " + std::to_string(failing));
    // The fake logs a creation before deciding to fail it, so the failed one is counted, and a
    // build that carried on would show more.
    EXPECT_EQ(menus.created.size(), static_cast<std::size_t>(failing));
    EXPECT_EQ(menus.live, 0);
  }
}

// The name follows the verb and a space, and whitespace at the end is dropped. A space in front of
// the name stays, so " Zarv \n" gives "About  Zarv" with two spaces, while a blank name leaves the
// bare verb.
TEST(DefaultItemText, HideQuitAndAboutAreFormedFromTheTrimmedName) {
  struct Case {
    std::string_view name;
    std::string about, hide, quit;
  };
  for (const Case& c : std::vector<Case>{
           {"ZARV Terminal", "About ZARV Terminal", "Hide ZARV Terminal", "Quit ZARV Terminal"},
           {"", "About", "Hide", "Quit"},
           {" \t ", "About", "Hide", "Quit"},
           {" Zarv \n", "About  Zarv", "Hide  Zarv", "Quit  Zarv"},
       }) {
    SCOPED_TRACE(std::string(c.name));
    EXPECT_EQ(default_item_text(About, c.name), c.about);
    EXPECT_EQ(default_item_text(Hide, c.name), c.hide);
    EXPECT_EQ(default_item_text(Quit, c.name), c.quit);
  }
}

TEST(DefaultAboutInfo, TakesAuthorsAndCopyrightFromThePackagingSettingsWhenSet) {
  testing::ProgramRecord context;
  context.config.packaging.publisher = "ZARV";
  context.config.packaging.copyright = "Copyright 2025 ZARV";
  AboutInfo about = default_about_info(context.package_info, context.config);
  EXPECT_EQ(about.name, "ZARV Terminal");
  EXPECT_EQ(about.version, "0.0.1");
  // The single publisher string becomes a list of one author.
  EXPECT_EQ(about.authors, std::vector<std::string>{"ZARV"});
  EXPECT_EQ(about.copyright, "Copyright 2025 ZARV");
  EXPECT_FALSE(about.comments);
  EXPECT_FALSE(about.license);
  EXPECT_FALSE(about.website);
}

TEST(PredefinedItem, ASuppliedTextReplacesTheDefault) {
  FakeMenus menus;
  // The text is stored as given, ampersand included, while the key still follows from the kind.
  auto item = create_predefined_item(menus, Copy, "App", "Copy &Link");
  ASSERT_TRUE(item.ok());
  EXPECT_EQ(item.value().text, "Copy &Link");
  EXPECT_EQ(item.value().key, (KeyEquivalent{'c', kCommand}));
}

}  // namespace
}  // namespace zarv::desktop
