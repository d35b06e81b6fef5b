#include "stdin_quit.hpp"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

namespace zarv::support {
namespace {

std::atomic<app::Shell*> current{nullptr};

// Reads the descriptor itself, not through stdio: glibc 2.41's exit() takes every stdio stream's
// lock, which a thread blocked reading std::cin holds, so the process could never end.
void watch_stdin() {
  std::string pending;
  char buffer[256];
  for (;;) {
    const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return;
    pending.append(buffer, static_cast<std::size_t>(count));
    for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
      const bool quit = pending.compare(0, end, "quit") == 0;
      pending.erase(0, end + 1);
      if (!quit) continue;
      app::Shell* shell;
      while (!(shell = current.load())) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      shell->run_on_main_loop([shell] { shell->exit(0); });
    }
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
