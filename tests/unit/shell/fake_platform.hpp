#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/platform.hpp"
#include "fake_menus.hpp"

namespace zarv::app::testing {

// What a fake platform was asked to do. Tasks handed to its main loop wait here until the test
// runs them.
struct PlatformLog {
  bool refuse_windows = false;       // window creation fails
  std::vector<std::string> scripts;  // evaluated in any of its windows, in order
  std::vector<std::function<void()>> posted;
  std::vector<int> quits;

  void run_posted() {
    auto tasks = std::move(posted);
    posted.clear();
    for (auto& task : tasks) task();
  }
};

// A platform with no toolkit under it: its windows and its loop only record what they are asked.
class FakePlatform final : public Platform {
 public:
  FakePlatform(desktop::testing::FakeMenus& menus, PlatformLog& log) : menus_(menus), log_(log) {}

  Result<std::unique_ptr<NativeWindow>> create_window(const WindowPlan&, NativeWindow*) override {
    if (log_.refuse_windows) return Error{"no windows here"};
    return std::unique_ptr<NativeWindow>(std::make_unique<Window>(log_));
  }
  Result<int> run() override { return 0; }
  void quit(int exit_code) override { log_.quits.push_back(exit_code); }
  bool run_on_main_loop(std::function<void()> task) override {
    log_.posted.push_back(std::move(task));
    return true;
  }
  desktop::MenuPlatform& menus() override { return menus_; }

  // A factory for Shell::build that makes this platform and hands the shell's events to `events`.
  static PlatformFactory factory(desktop::testing::FakeMenus& menus, PlatformLog& log,
                                 PlatformEvents** events = nullptr) {
    return [&menus, &log, events](const AppContext&, PlatformEvents& given) {
      if (events) *events = &given;
      return Result<std::unique_ptr<Platform>>(std::make_unique<FakePlatform>(menus, log));
    };
  }

 private:
  class Window final : public NativeWindow {
   public:
    explicit Window(PlatformLog& log) : log_(log) {}
    void load_page() override {}
    void evaluate_script(const std::string& script) override { log_.scripts.push_back(script); }

   private:
    PlatformLog& log_;
  };

  desktop::testing::FakeMenus& menus_;
  PlatformLog& log_;
};

}  // namespace zarv::app::testing
