#include "stdin_quit.hpp"

#include <atomic>
#include <chrono>
#include <iostream>
#include <string>
#include <thread>

namespace zarv::support {
namespace {

std::atomic<app::Shell*> current{nullptr};

void watch_stdin() {
  std::string line;
  while (std::getline(std::cin, line)) {
    if (line != "quit") continue;
    app::Shell* shell;
    while (!(shell = current.load())) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    shell->run_on_main_loop([shell] { shell->exit(0); });
  }
}

}  // namespace

void quit_on_stdin_line(app::ShellOptions& options) {
  options.on_event = [](app::Shell& shell, app::RunEvent event) {
    if (event == app::RunEvent::Ready) current = &shell;
    if (event == app::RunEvent::Exit) current = nullptr;
  };
  std::thread(watch_stdin).detach();
}

app::Shell* running_shell() {
  return current.load();
}

}  // namespace zarv::support
