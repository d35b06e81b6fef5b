// The shell as the end-to-end tests start it: the same start-up as the shipped program, with the
// frontend URL and a few record changes taken from the command line. A line "quit" on standard
// input ends the program as the menu's Quit would.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/page_url.hpp"
#include "app/platform.hpp"
#include "app/shell.hpp"
#include "app/startup.hpp"
#include "bridge/page_scripts.hpp"
#include "echo_component.hpp"
#include "ipc_recorder.hpp"
#include "main_window_grants.hpp"
#include "platform/gtk/test_hooks.hpp"
#include "platform/gtk/user_scripts.hpp"
#include "stdin_quit.hpp"

namespace {

// Returns the exit status for main to pass on: 2 for a bad command line, as for a record file that
// cannot be opened.
int usage() {
  std::fputs(
      "usage: zarv-terminal-test --frontend URL [--no-windows] [--label LABEL] [--url APP_PATH]\n"
      "                          [--incognito] [--javascript-disabled] [--user-agent UA]\n"
      "                          [--mock-capture-devices] [--expose-invoke-key]\n"
      "                          [--freeze-prototype] [--zoom-hotkeys] [--record-ipc FILE]\n"
      "                          [--echo-component] [--report-drawing FILE]\n"
      "       zarv-terminal-test --print-core-bundle\n",
      stderr);
  return 2;
}

// Writes how the web view's window and page are drawn into the file once the window shows: the
// toolkit's renderer and the engine's hardware acceleration policy ("GskCairoRenderer never").
void report_drawing(WebKitWebView* web_view, const std::string& path) {
  // The plus turns the lambda into a plain function pointer, which G_CALLBACK can cast. It runs at
  // each map, so a window shown again writes the file anew.
  auto on_map = +[](GtkWidget* widget, gpointer data) {
    auto* file_path = static_cast<std::string*>(data);
    // The renderer belongs to the native widget that holds the web view, which is why it is looked
    // up at map time, when the view is inside its window.
    GskRenderer* renderer = gtk_native_get_renderer(gtk_widget_get_native(widget));
    WebKitSettings* settings = webkit_web_view_get_settings(WEBKIT_WEB_VIEW(widget));
    bool never = webkit_settings_get_hardware_acceleration_policy(settings) ==
                 WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER;
    // Written beside the file and renamed into place, so that a reader never finds it half made.
    std::string part = *file_path + ".part";
    if (FILE* file = std::fopen(part.c_str(), "w")) {
      std::fprintf(file, "%s %s", renderer ? G_OBJECT_TYPE_NAME(renderer) : "none",
                   never ? "never" : "always");
      // Buffered text may only reach the disk at close, so a failed close leaves the part file
      // unrenamed and the reader sees no report.
      if (std::fclose(file) == 0) std::rename(part.c_str(), file_path->c_str());
    }
  };
  // The signal connection owns this copy of the path, and the destroy callback deletes it when the
  // handler is disconnected or the web view is finalized.
  g_signal_connect_data(
      web_view, "map", G_CALLBACK(on_map), new std::string(path),
      [](gpointer data, GClosure*) { delete static_cast<std::string*>(data); }, G_CONNECT_DEFAULT);
}

}  // namespace

// Parses the options into locals first, then hands run_program callbacks that apply them to the
// platform, the context and the shell options. Several callbacks refer to these locals by
// reference, which holds because main stays in run_program while they are in use.
int main(int argc, char** argv) {
  zarv::app::StartupOptions options;
  options.create_platform = zarv::app::create_platform;

  bool no_windows = false, incognito = false, javascript_disabled = false,
       expose_invoke_key = false, freeze_prototype = false, zoom_hotkeys = false, echo = false;
  std::string label, url, user_agent, drawing_report;
  std::unique_ptr<zarv::test::IpcRecorder> recorder;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // Takes the following argument and moves `i` past it, so in "--label main" the loop never sees
    // "main" as an option. At the end of the line it gives an empty string, which for the label,
    // URL, user agent and drawing report means no change.
    auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (arg == "--frontend") {
      options.frontend_url = next();
    } else if (arg == "--no-windows") {
      no_windows = true;
    } else if (arg == "--label") {
      label = next();
    } else if (arg == "--url") {
      url = next();
    } else if (arg == "--incognito") {
      incognito = true;
    } else if (arg == "--javascript-disabled") {
      javascript_disabled = true;
    } else if (arg == "--user-agent") {
      user_agent = next();
    } else if (arg == "--expose-invoke-key") {
      expose_invoke_key = true;
    } else if (arg == "--freeze-prototype") {
      freeze_prototype = true;
    } else if (arg == "--zoom-hotkeys") {
      zoom_hotkeys = true;
    } else if (arg == "--echo-component") {
      echo = true;
    } else if (arg == "--record-ipc") {
      std::string path = next();
      // Opened while parsing, so a path that cannot be written ends the program before any
      // start-up.
      recorder = zarv::test::IpcRecorder::open(path);
      if (!recorder) {
        std::fprintf(stderr, "zarv-terminal-test: cannot write %s\n", path.c_str());
        return 2;
      }
    } else if (arg == "--print-core-bundle") {
      // The bundle as every web view gets it without the prototype freeze, for pages that run it
      // themselves.
      auto bundle = zarv::bridge::render_core_bundle(false);
      if (!bundle) return 1;
      std::fputs(bundle.value().c_str(), stdout);
      // Ends here without starting the shell; options after this one are not read.
      return 0;
    } else if (arg == "--report-drawing") {
      drawing_report = next();
    } else if (arg == "--mock-capture-devices") {
      // The hook captures nothing, since the option has no value to carry.
      zarv::gtk::test_hooks::adjust_web_view_settings = [](WebKitSettings* settings) {
        webkit_settings_set_enable_mock_capture_devices(settings, TRUE);
      };
    } else {
      return usage();
    }
  }

  // With a recorder, the platform is given the recorder as its event receiver in place of the
  // shell. forward_to comes first so that an event sent while the platform is being created
  // already has somewhere to go.
  if (recorder) {
    options.create_platform = [&recorder](const zarv::app::AppContext& context,
                                          zarv::app::PlatformEvents& shell) {
      recorder->forward_to(shell);
      return zarv::app::create_platform(context, *recorder);
    };
  }

  options.adjust_context = [&](zarv::app::AppContext& context) {
    // The switches can only turn a setting on: a value already true in the configuration stays
    // true without its option.
    context.config.app.security.freeze_prototype =
        context.config.app.security.freeze_prototype || freeze_prototype;
    auto& windows = context.config.app.windows;
    // Clearing comes before the loop, so with --no-windows the window options below have nothing
    // to change.
    if (no_windows) windows.clear();
    // The same values go to every configured window; text options left empty keep what the
    // window's record says.
    for (auto& window : windows) {
      if (!label.empty()) window.label = label;
      if (!url.empty()) window.url = zarv::app::AppPath{url};
      window.incognito = window.incognito || incognito;
      window.javascript_disabled = window.javascript_disabled || javascript_disabled;
      if (!user_agent.empty()) window.user_agent = user_agent;
      window.zoom_hotkeys_enabled = window.zoom_hotkeys_enabled || zoom_hotkeys;
    }
    if (echo) {
      // This replaces the context's authority as a whole instead of adding to it. The names listed
      // are the three commands EchoComponent answers, and a new command there needs its name here
      // too.
      context.authority = zarv::support::main_window_grants(zarv::test::EchoComponent::kName,
                                                            {"json", "bytes", "reject"});
    }
  };
  options.adjust_shell_options = [&expose_invoke_key, &recorder, &drawing_report,
                                  &echo](zarv::app::ShellOptions& shell_options) {
    if (echo) {
      // A factory, so each call builds a fresh component. The vector is filled with push_back
      // because an initializer list would have to copy the unique_ptr.
      shell_options.own_components = [] {
        std::vector<std::unique_ptr<zarv::bridge::Component>> components;
        components.push_back(std::make_unique<zarv::test::EchoComponent>());
        return components;
      };
    }
    // The run's key is first available here, in the shell options, so it is recorded now and not
    // when the file is opened.
    if (recorder) recorder->record_invoke_key(shell_options.invoke_key);
    // Test pages that build requests themselves need the run's key; the shipped program never
    // hands it to a page.
    if (expose_invoke_key) {
      std::string script = "window.__zarvTestInvokeKey = \"" + shell_options.invoke_key + "\";";
      // The script is captured by value because the hook outlives this callback's local string.
      // Only the main frame gets the key; subframes do not see the variable.
      zarv::gtk::test_hooks::adjust_web_view = [script](WebKitWebView* web_view) {
        zarv::gtk::add_document_start_script(webkit_web_view_get_user_content_manager(web_view),
                                             script.c_str(), zarv::gtk::Frames::MainOnly);
      };
    }
    if (!drawing_report.empty()) {
      // There is a single hook slot, so the earlier hook is kept and called first. Without this,
      // --report-drawing together with --expose-invoke-key would drop the script that sets the
      // key.
      auto before = zarv::gtk::test_hooks::adjust_web_view;
      zarv::gtk::test_hooks::adjust_web_view = [before, drawing_report](WebKitWebView* web_view) {
        if (before) before(web_view);
        report_drawing(web_view, drawing_report);
      };
    }
    zarv::support::quit_on_stdin_line(shell_options);
  };

  return zarv::app::run_program(options);
}
