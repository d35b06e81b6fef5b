#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <boost/url/url.hpp>

#include "access/window_handle.hpp"
#include "app/app_context.hpp"
#include "app/platform.hpp"
#include "app/shell_options.hpp"
#include "base/result.hpp"
#include "bridge/channel_component.hpp"
#include "bridge/components.hpp"
#include "bridge/dispatcher.hpp"
#include "bridge/task_runtime.hpp"
#include "desktop/menu_activation.hpp"
#include "desktop/menu_model.hpp"

namespace zarv::app {

// The running application: its context, components, windows and the event loop under them.
class Shell final : private PlatformEvents {
 public:
  // Builds the shell: event loop, components in their order, shared state. Main thread only.
  static Result<std::unique_ptr<Shell>> build(ShellOptions options, AppContext context,
                                              const PlatformFactory& create_platform);
  ~Shell();

  // Runs the event loop until the last window closes or the program quits; returns the status.
  int run();

  // Creates a window and its web view from a record and registers both under its label.
  Result<void> create_window(const WindowConfig& record);

  // Stops the event loop with that status.
  void exit(int status);

  // Runs a task on the main loop: at once when called on the main thread, otherwise queued to
  // the loop. False when the loop is gone.
  bool run_on_main_loop(std::function<void()> task);

  const AppContext& context() const { return context_; }
  const std::string& invoke_key() const { return options_.invoke_key; }
  const boost::urls::url& app_base_url() const { return app_base_url_; }
  bool has_window(std::string_view label) const;
  // The worker pool for commands that answer later; it starts on first use.
  bridge::TaskRuntime& tasks() { return *tasks_; }
  std::size_t window_count() const { return windows_.size(); }

 private:
  Shell(ShellOptions options, AppContext context);

  void on_launched() override;
  void on_window_destroyed(const std::string& label) override;
  bool allow_navigation(const std::string& webview_label, const std::string& url) override;
  void on_ipc_request(const std::string& webview_label, bridge::HttpRequest request,
                      bridge::HttpResponder respond) override;
  void on_port_message(const std::string& webview_label, std::string_view document_url,
                       std::string_view message, bridge::PortResponder respond) override;

  // The registry's entry for a web view, as the dispatcher needs it.
  std::optional<bridge::WebviewRef> find_webview(std::string_view label) const;
  Result<void> install_default_menu();
  void on_menu_activation(const desktop::MenuActivation& activation);

  struct WindowEntry {
    std::unique_ptr<NativeWindow> native;
    std::shared_ptr<access::WindowHandle> handle;
    std::vector<std::string> webviews;
  };
  // The window that holds the web view with that label.
  const WindowEntry* window_of_webview(std::string_view label) const;

  ShellOptions options_;
  AppContext context_;
  boost::urls::url app_base_url_;
  std::unique_ptr<Platform> platform_;
  std::map<std::string, desktop::Menu, std::less<>> menus_;
  std::string app_menu_id_;  // the current application menu
  std::vector<std::unique_ptr<bridge::Component>> components_;
  bridge::ChannelDataQueue channel_data_;
  std::unique_ptr<bridge::Dispatcher> dispatcher_;
  std::unique_ptr<bridge::TaskRuntime> tasks_ = std::make_unique<bridge::TaskRuntime>();
  std::map<std::string, WindowEntry, std::less<>> windows_;
  std::thread::id main_thread_;
  bool setup_done_ = false;
  bool exiting_ = false;
};

}  // namespace zarv::app
