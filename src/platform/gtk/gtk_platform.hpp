#pragma once

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include "app/directory_lock.hpp"
#include "app/platform.hpp"
#include "platform/gtk/desktop_style.hpp"
#include "platform/gtk/glib_ptr.hpp"
#include "platform/gtk/gtk_menus.hpp"

namespace zarv::gtk {

// The GTK application: its main loop, and the web context and data stores its web views share.
class GtkPlatform final : public app::Platform {
 public:
  GtkPlatform(const app::AppContext& context, app::PlatformEvents& events);
  ~GtkPlatform() override;

  Result<std::unique_ptr<app::NativeWindow>> create_window(const app::WindowPlan& plan,
                                                           app::NativeWindow* parent) override;
  Result<int> run() override;
  void quit(int exit_code) override;
  bool run_on_main_loop(std::function<void()> task) override;
  desktop::MenuPlatform& menus() override { return *menus_; }

 private:
  static void on_startup(GApplication* application, gpointer self);
  static void on_activate(GApplication* application, gpointer self);
  // Another launch of the program while this one runs: its window comes forward instead.
  void present_main_window();

  WebKitNetworkSession* session_for(const app::WindowConfig& record);

  const app::AppContext& context_;
  app::PlatformEvents& events_;
  GObjectPtr<GtkApplication> application_;
  GObjectPtr<WebKitWebContext> web_context_;
  std::unique_ptr<GtkMenus> menus_;
  DesktopStyle style_;
  GObjectPtr<WebKitNetworkSession> default_session_;
  // Held by the primary instance for its whole run, so that no second process opens its data.
  std::optional<app::DirectoryLock> data_lock_;
  int exit_code_ = 0;
  bool launched_ = false;
  // Cleared when the loop has stopped, so that posting reports failure from then on.
  std::shared_ptr<std::atomic<bool>> loop_alive_ = std::make_shared<std::atomic<bool>>(true);
};

}  // namespace zarv::gtk
