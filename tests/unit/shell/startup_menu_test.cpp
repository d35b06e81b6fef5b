// The menu as the shell sets it up at start-up: built, installed, and its activations handled on
// the loop.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "app/app_context.hpp"
#include "app/shell.hpp"
#include "desktop/menu_id.hpp"
#include "fake_menus.hpp"
#include "fake_platform.hpp"

namespace zarv::app {
namespace {

using desktop::kHelpMenuId;
using desktop::kWindowMenuId;
using desktop::MenuAction;
using desktop::PredefinedKind;
using desktop::testing::FakeMenus;
using testing::FakePlatform;
using testing::PlatformLog;

// Each test gets a fresh fixture, and its shell is a local of the test body, so the shell is
// destroyed before the fakes it was built on.
class StartupMenuTest : public ::testing::Test {
 protected:
  void SetUp() override { platform.refuse_windows = true; }

  // Returns the Result unopened so that a test can check a failed build as well as a good one.
  // Anything set on the fakes must be set before this call to affect the build.
  Result<std::unique_ptr<Shell>> build(bool default_menu = true) {
    ShellOptions options = ShellOptions::with_defaults();
    options.default_menu = default_menu;
    return Shell::build(std::move(options), build_context("https://terminal.example/"),
                        FakePlatform::factory(menus, platform));
  }
  void run_posted() { platform.run_posted(); }

  FakeMenus menus;
  PlatformLog platform;
  // Bound to the log's own list, not a copy, so quits recorded later show up here; platform has to
  // be declared first.
  const std::vector<int>& quits = platform.quits;
};

TEST_F(StartupMenuTest, TheShellInstallsTheDefaultMenuAndReleasesItWhenItGoes) {
  {
    // The inner block ends the shell's life early, so the count after it shows what its
    // destruction released.
    auto shell = build();
    ASSERT_TRUE(shell.ok()) << shell.error().message;
    // Fatal on mismatch, because the next lines index entries 1 and 2.
    ASSERT_EQ(menus.registered.size(), 3u);
    EXPECT_EQ(menus.registered[1], "windows:" + std::string(kWindowMenuId));
    EXPECT_EQ(menus.registered[2], "help:" + std::string(kHelpMenuId));
    EXPECT_EQ(menus.live, 28);
  }
  EXPECT_EQ(menus.live, 0);
}

TEST_F(StartupMenuTest, WithTheDefaultMenuOffNoMenuIsMade) {
  auto shell = build(false);
  ASSERT_TRUE(shell.ok());
  EXPECT_TRUE(menus.created.empty());
  EXPECT_TRUE(menus.registered.empty());
}

TEST_F(StartupMenuTest, AMenuThatCannotBeMadeStopsTheBuildWithItsError) {
  menus.fail_creation = 5;
  auto shell = build();
  ASSERT_FALSE(shell.ok());
  EXPECT_EQ(shell.error().message, "cannot make native object 5");
  // Objects made before the failing one must be released too.
  EXPECT_EQ(menus.live, 0);
}

TEST_F(StartupMenuTest, QuitIsHandledOnTheLoopAndEndsTheRunWithStatus0) {
  auto shell = build();
  ASSERT_TRUE(shell.ok());
  EXPECT_TRUE(menus.route.deliver({menus.item_id(PredefinedKind::Quit)}));
  // Delivery alone has no effect yet; the quit is recorded only once the posted work runs.
  EXPECT_TRUE(quits.empty());
  run_posted();
  EXPECT_EQ(quits, std::vector<int>{0});
  EXPECT_TRUE(menus.performed.empty());
}

TEST_F(StartupMenuTest, OtherItemsArePerformedByThePlatformOnTheLoop) {
  auto shell = build();
  ASSERT_TRUE(shell.ok());
  // All three are delivered before one run of the loop, so the final comparison also checks that
  // delivery order is kept.
  for (PredefinedKind kind :
       {PredefinedKind::Copy, PredefinedKind::CloseWindow, PredefinedKind::About}) {
    EXPECT_TRUE(menus.route.deliver({menus.item_id(kind)}));
  }
  EXPECT_TRUE(menus.performed.empty());
  run_posted();
  EXPECT_EQ(menus.performed, (std::vector<MenuAction>{MenuAction::Copy, MenuAction::PerformClose,
                                                      MenuAction::ShowAboutPanel}));
  EXPECT_TRUE(quits.empty());
}

TEST_F(StartupMenuTest, AnUnknownItemIsIgnored) {
  auto shell = build();
  ASSERT_TRUE(shell.ok());
  EXPECT_TRUE(menus.route.deliver({"no such item"}));
  // Without this run the empty lists would prove nothing, since known items leave them empty until
  // then as well.
  run_posted();
  EXPECT_TRUE(menus.performed.empty());
  EXPECT_TRUE(quits.empty());
}

}  // namespace
}  // namespace zarv::app
