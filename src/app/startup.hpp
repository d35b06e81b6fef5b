#pragma once

#include <functional>
#include <string>

#include "app/app_context.hpp"
#include "app/platform.hpp"
#include "app/shell_options.hpp"

namespace zarv::app {

class Shell;

struct StartupOptions {
  std::string frontend_url;
  PlatformFactory create_platform;
  // Test builds change the context or the shell's options before the shell is built; the shipped
  // program leaves both as they are.
  std::function<void(AppContext&)> adjust_context;
  std::function<void(ShellOptions&)> adjust_shell_options;
};

// Starts the program and runs it to its end; returns the process exit status.
int run_program(const StartupOptions& options);

}  // namespace zarv::app
