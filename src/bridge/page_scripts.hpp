#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace zarv::bridge {

// One script that a web view runs at document start of every document its main frame loads.
struct InitScript {
  std::string text;
  bool main_frame_only = true;
};

// The OS name the page scripts are rendered with: on macOS their keys take Command for Ctrl.
#if defined(__APPLE__)
inline constexpr std::string_view kOsName = "macos";
#else
inline constexpr std::string_view kOsName = "linux";
#endif

// The invoke transport script with the run's invoke key in it. Rendered once per run, when the
// shell's options are made; every web view's list carries this same text.
Result<std::string> render_invoke_transport(std::string_view invoke_key);

// The core bundle: the prototype freeze when asked, the pattern, ipc, the core script (callbacks,
// invoke, convertFileSrc) and the listener dispatch function.
Result<std::string> render_core_bundle(bool freeze_prototype);

// The page script of a built-in component (path, event, window, webview), or nothing for the
// components that have none. The text lives for the whole run.
std::optional<std::string_view> component_page_script(std::string_view component_name);

// What the script list of one web view is made from.
struct ScriptListInput {
  std::string_view window_label;
  std::string_view webview_label;
  bool freeze_prototype = false;
  // From render_invoke_transport.
  std::string_view invoke_transport;
  // The components' page scripts in registration order.
  std::vector<std::string_view> component_scripts;
  // The scripts given with the web view's creation request, in their order.
  std::vector<std::string> request_scripts;
  bool zoom_hotkeys = false;
};

// The initialisation scripts of a web view about to be created, in the order it must run them:
// the message port, presence, invoke transport, metadata, core bundle, the component scripts,
// the request's scripts and, when enabled, the zoom hotkeys. Fails when a label cannot be written
// as JSON; the web view must then not be created.
Result<std::vector<InitScript>> build_script_list(const ScriptListInput& input);

}  // namespace zarv::bridge
