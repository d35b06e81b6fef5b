#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "app/app_context.hpp"
#include "base/result.hpp"
#include "bridge/dispatcher.hpp"
#include "bridge/page_scripts.hpp"
#include "config/config.hpp"
#include "desktop/menu_platform.hpp"

namespace zarv::app {

// What the platform needs, beyond the record itself, to build one window and its web view.
struct WindowPlan {
  const WindowConfig* record = nullptr;
  std::string label;
  std::string url;            // the resolved page location
  std::string window_origin;  // of the resolved page location
  // Run at document start of every document of the main frame, in this order.
  std::vector<bridge::InitScript> init_scripts;
};

// A window with its web view, owned by the shell's window registry. Destroying it closes the
// window without notifying the shell.
class NativeWindow {
 public:
  virtual ~NativeWindow() = default;
  // Starts loading the planned page and then shows the window as its record asks; called once
  // the window is registered.
  virtual void load_page() = 0;
  // Runs a script in the web view's page; failures are ignored.
  virtual void evaluate_script(const std::string& script) = 0;
};

// Calls from the platform into the shell; all on the main thread.
class PlatformEvents {
 public:
  // The platform finished launching; the setup step runs here.
  virtual void on_launched() = 0;
  // A window was destroyed by the user or the system (not by the shell).
  virtual void on_window_destroyed(const std::string& label) = 0;
  // Whether the web view with that label may navigate to a new URL.
  virtual bool allow_navigation(const std::string& webview_label, const std::string& url) = 0;
  // A request of a web view's page to the "ipc" scheme; answered once through `respond`.
  virtual void on_ipc_request(const std::string& webview_label, bridge::HttpRequest request,
                              bridge::HttpResponder respond) = 0;
  // A message a document of a web view posted to the message port, with that document's URL;
  // both texts are only valid during the call. `respond` takes what goes back to that document;
  // empty when the platform has no way for it but a script evaluated in the web view's page.
  virtual void on_port_message(const std::string& webview_label, std::string_view document_url,
                               std::string_view message, bridge::PortResponder respond) = 0;

 protected:
  ~PlatformEvents() = default;
};

// The desktop toolkit under the shell: the event loop, windows and web views.
class Platform {
 public:
  virtual ~Platform() = default;

  virtual Result<std::unique_ptr<NativeWindow>> create_window(const WindowPlan& plan,
                                                              NativeWindow* parent) = 0;
  // Runs the event loop on the calling (main) thread until quit() and returns its exit code. An
  // error means the run could not start (for example, another instance holds the application's
  // data); no window was shown.
  virtual Result<int> run() = 0;
  // Stops the event loop with the given exit code.
  virtual void quit(int exit_code) = 0;
  // Queues a task to the main loop and wakes it, from any thread (the main thread included).
  // False when the loop is gone.
  virtual bool run_on_main_loop(std::function<void()> task) = 0;
  // The toolkit's application menu.
  virtual desktop::MenuPlatform& menus() = 0;
};

using PlatformFactory =
    std::function<Result<std::unique_ptr<Platform>>(const AppContext&, PlatformEvents&)>;

// Creates the event loop and application object of the platform this program was built for.
// Must be called on the main thread.
Result<std::unique_ptr<Platform>> create_platform(const AppContext& context,
                                                  PlatformEvents& events);

}  // namespace zarv::app
