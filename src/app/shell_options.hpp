#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "bridge/components.hpp"

namespace zarv::app {

class Shell;

// Events of the run passed to the application's hook.
enum class RunEvent { Ready, ExitRequested, Exit };

// The shell's settings, taken when it is built. The defaults are what this program uses.
struct ShellOptions {
  // Generates the per-run invoke key; throws when the system has no entropy to give.
  static ShellOptions with_defaults();

  std::string invoke_key;
  // The page script that sends requests, rendered once with the invoke key.
  std::string invoke_transport;
  // Scripts every web view runs after the shell's own, in this order (none in this program).
  std::vector<std::string> webview_scripts;
  bool default_menu = true;
  // Makes the application's own components, registered after the channel component in this
  // order (none in this program).
  std::function<std::vector<std::unique_ptr<bridge::Component>>()> own_components;
  std::function<Result<void>(Shell&)> setup = [](Shell&) { return Result<void>{}; };
  std::function<void(Shell&, RunEvent)> on_event = [](Shell&, RunEvent) {};
  // Asked before every navigation of a web view, ahead of the components; false cancels it.
  std::function<bool(std::string_view url)> on_navigation = [](std::string_view) { return true; };
};

}  // namespace zarv::app
