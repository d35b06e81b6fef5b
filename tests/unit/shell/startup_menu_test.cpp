// The menu as the shell sets it up at start-up: built, installed, and its activations handled on
// the loop.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "app/context.hpp"
#include "app/platform.hpp"
#include "app/shell.hpp"
#include "desktop/menu_id.hpp"
#include "fake_menus.hpp"

namespace zarv::desktop {
namespace {

using testing::FakeMenus;

class FakePlatform final : public app::Platform {
 public:
  FakePlatform(FakeMenus& menus, std::vector<std::function<void()>>& posted,
               std::vector<int>& quits)
      : menus_(menus), posted_(posted), quits_(quits) {}

  Result<std::unique_ptr<app::NativeWindow>> create_window(const app::WindowPlan&,
                                                           app::NativeWindow*) override {
    return Error{"no windows here"};
  }
  int run() override { return 0; }
  void quit(int exit_code) override { quits_.push_back(exit_code); }
  bool post(std::function<void()> task) override {
    posted_.push_back(std::move(task));
    return true;
  }
  desktop::MenuPlatform& menus() override { return menus_; }

 private:
  FakeMenus& menus_;
  std::vector<std::function<void()>>& posted_;
  std::vector<int>& quits_;
};

class StartupMenuTest : public ::testing::Test {
 protected:
  Result<std::unique_ptr<app::Shell>> build(bool default_menu = true) {
    app::ShellBuilder builder = app::ShellBuilder::with_defaults();
    builder.default_menu = default_menu;
    return app::Shell::build(std::move(builder), app::build_context("https://terminal.example/"),
                             {}, [this](const app::Context&, app::PlatformEvents&) {
                               return Result<std::unique_ptr<app::Platform>>(
                                   std::make_unique<FakePlatform>(menus, posted, quits));
                             });
  }
  void run_posted() {
    auto tasks = std::move(posted);
    posted.clear();
    for (auto& task : tasks) task();
  }

  FakeMenus menus;
  std::vector<std::function<void()>> posted;
  std::vector<int> quits;
};

TEST_F(StartupMenuTest, TheShellInstallsTheDefaultMenuAndReleasesItWhenItGoes) {
  {
    auto shell = build();
    ASSERT_TRUE(shell.ok()) << shell.error().message;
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
  EXPECT_EQ(menus.live, 0);
}

TEST_F(StartupMenuTest, QuitIsHandledOnTheLoopAndEndsTheRunWithStatus0) {
  auto shell = build();
  ASSERT_TRUE(shell.ok());
  EXPECT_TRUE(menus.route.deliver({menus.item_id(PredefinedKind::Quit)}));
  EXPECT_TRUE(quits.empty());
  run_posted();
  EXPECT_EQ(quits, std::vector<int>{0});
  EXPECT_TRUE(menus.performed.empty());
}

TEST_F(StartupMenuTest, OtherItemsArePerformedByThePlatformOnTheLoop) {
  auto shell = build();
  ASSERT_TRUE(shell.ok());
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
  run_posted();
  EXPECT_TRUE(menus.performed.empty());
  EXPECT_TRUE(quits.empty());
}

}  // namespace
}  // namespace zarv::desktop
