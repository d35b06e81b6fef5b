#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/config.hpp"
#include "app/context.hpp"
#include "app/result.hpp"
#include "desktop/menu_platform.hpp"

namespace zarv::app {

// What the platform needs, beyond the record itself, to build one window and its web view.
struct WindowPlan {
  const WindowConfig* record = nullptr;
  std::string label;
  std::string url;            // the resolved page location
  std::string window_origin;  // of the resolved page location
};

// A window with its web view, owned by the shell's window registry. Destroying it closes the
// window without notifying the shell.
class NativeWindow {
 public:
  virtual ~NativeWindow() = default;
  // Starts loading the planned page; called once the window is registered.
  virtual void load_page() = 0;
};

// Calls from the platform into the shell; all on the main thread.
class PlatformEvents {
 public:
  // The platform finished launching; the setup step runs here.
  virtual void on_launched() = 0;
  // A window was destroyed by the user or the system (not by the shell).
  virtual void on_window_destroyed(const std::string& label) = 0;

 protected:
  ~PlatformEvents() = default;
};

// The desktop toolkit under the shell: the event loop, windows and web views.
class Platform {
 public:
  virtual ~Platform() = default;

  virtual Result<std::unique_ptr<NativeWindow>> create_window(const WindowPlan& plan,
                                                              NativeWindow* parent) = 0;
  // Runs the event loop on the calling (main) thread until quit() and returns its exit code.
  virtual int run() = 0;
  // Stops the event loop with the given exit code.
  virtual void quit(int exit_code) = 0;
  // Queues a task to run on the main thread and wakes the loop; callable from any thread.
  // False when the loop is gone.
  virtual bool post(std::function<void()> task) = 0;
  // The toolkit's application menu.
  virtual desktop::MenuPlatform& menus() = 0;
};

using PlatformFactory =
    std::function<Result<std::unique_ptr<Platform>>(const Context&, PlatformEvents&)>;

// Creates the event loop and application object of the platform this program was built for.
// Must be called on the main thread.
Result<std::unique_ptr<Platform>> create_platform(const Context& context, PlatformEvents& events);

}  // namespace zarv::app
