#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/context.hpp"
#include "app/platform.hpp"
#include "app/shell_builder.hpp"

namespace zarv::app {

class Shell;

struct StartupOptions {
  std::string frontend_url;
  std::vector<std::string> args;
  PlatformFactory create_platform;
  // Test builds change the context or the builder before the shell is built; the shipped
  // program leaves both as they are.
  std::function<void(Context&)> adjust_context;
  std::function<void(ShellBuilder&)> adjust_builder;
};

// Starts the program and runs it to its end; returns the process exit status.
int run_program(const StartupOptions& options);

}  // namespace zarv::app
