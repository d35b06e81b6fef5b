// The shell as the benchmarks run it: the shipped start-up with the frontend and page taken from
// the command line, the bench component registered with a grant for local pages of the main
// window, and the monotonic time of the first finished page load written to standard output as
// "load-finished <nanoseconds>". A line "quit" on standard input ends the program; with
// --exit-at-load it ends itself once the page has loaded. --extensions DIR loads the web-process
// extensions of DIR instead of the shell's own directory (the benchmarks' holds the shell's
// extension too). --gl-compositing has the engine composite the page with GL where the shell
// would have it draw without (the hardware acceleration policy "always").
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/platform.hpp"
#include "app/shell.hpp"
#include "app/startup.hpp"
#include "bench_component.hpp"
#include "load_stamp.hpp"
#include "main_window_grants.hpp"
#include "platform/gtk/test_hooks.hpp"
#include "stdin_quit.hpp"

namespace {

bool exit_at_load = false;

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer) {
  if (!zarv::bench::stamp_first_load_finished(event) || !exit_at_load) return;
  if (zarv::app::Shell* shell = zarv::support::running_shell()) shell->exit(0);
}

int usage() {
  std::fputs(
      "usage: zarv-terminal-bench --frontend URL [--url APP_PATH] [--exit-at-load] "
      "[--extensions DIR] [--gl-compositing]\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  zarv::app::StartupOptions options;
  options.create_platform = zarv::app::create_platform;

  std::string url;
  std::string extensions;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (arg == "--frontend") {
      options.frontend_url = next();
    } else if (arg == "--url") {
      url = next();
    } else if (arg == "--extensions") {
      extensions = next();
    } else if (arg == "--exit-at-load") {
      exit_at_load = true;
    } else if (arg == "--gl-compositing") {
      zarv::gtk::test_hooks::adjust_web_view_settings = [](WebKitSettings* settings) {
        webkit_settings_set_hardware_acceleration_policy(
            settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS);
      };
    } else {
      return usage();
    }
  }

  options.adjust_context = [&url](zarv::app::AppContext& context) {
    for (auto& window : context.config.app.windows) {
      if (!url.empty()) window.url = zarv::app::AppPath{url};
    }
    context.authority =
        zarv::support::main_window_grants(zarv::bench::BenchComponent::kName, {"data"});
  };
  options.adjust_shell_options = [](zarv::app::ShellOptions& shell_options) {
    shell_options.own_components = [] {
      std::vector<std::unique_ptr<zarv::bridge::Component>> components;
      components.push_back(std::make_unique<zarv::bench::BenchComponent>());
      return components;
    };
    zarv::support::quit_on_stdin_line(shell_options);
  };
  zarv::gtk::test_hooks::adjust_web_view = [&extensions](WebKitWebView* web_view) {
    // The web process starts with the first load, after this.
    if (!extensions.empty()) {
      webkit_web_context_set_web_process_extensions_directory(webkit_web_view_get_context(web_view),
                                                              extensions.c_str());
    }
    g_signal_connect(web_view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
  };

  return zarv::app::run_program(options);
}
