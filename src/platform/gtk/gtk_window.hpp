#pragma once

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <memory>
#include <string>

#include "app/platform.hpp"
#include "platform/gtk/glib_ptr.hpp"

namespace zarv::gtk {

// An application window whose content is one web view.
class GtkNativeWindow final : public app::NativeWindow {
 public:
  static Result<std::unique_ptr<app::NativeWindow>> create(GtkApplication* application,
                                                           const app::WindowPlan& plan,
                                                           WebKitWebContext* web_context,
                                                           GObjectPtr<WebKitNetworkSession> session,
                                                           GtkNativeWindow* parent,
                                                           app::PlatformEvents& events);
  ~GtkNativeWindow() override;

  void load_page() override;
  void evaluate_script(const std::string& script) override;

  GtkWindow* window() const { return window_; }
  WebKitWebView* web_view() const { return web_view_; }

 private:
  GtkNativeWindow(std::string label, std::string url, app::PlatformEvents& events)
      : label_(std::move(label)), url_(std::move(url)), events_(events) {}

  // Shows the window as its record asks: presented with focus, shown without, or not at all.
  void show();

  static void on_destroy(GtkWidget* widget, gpointer self);

  std::string label_;
  std::string url_;
  app::PlatformEvents& events_;
  GtkWindow* window_ = nullptr;  // owned by GTK's toplevel list until destroyed
  WebKitWebView* web_view_ = nullptr;
  gulong destroy_handler_ = 0;
  bool visible_ = true;
  bool focus_ = true;
};

}  // namespace zarv::gtk
