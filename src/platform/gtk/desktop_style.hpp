#pragma once

#include <gio/gio.h>

#include <optional>

#include "config/config.hpp"
#include "desktop/appearance.hpp"
#include "platform/gtk/glib_ptr.hpp"

namespace zarv::gtk {

// Follows the colour scheme and contrast that the desktop's Settings portal gives, at start-up and
// whenever the portal says they changed, in GTK's settings: the menu bar, panels and dialogs
// follow them, and the web engine gives them to its pages. The portal is never waited for: until
// it answers, GTK keeps its own default.
class DesktopStyle {
 public:
  DesktopStyle() = default;
  DesktopStyle(const DesktopStyle&) = delete;
  DesktopStyle& operator=(const DesktopStyle&) = delete;
  ~DesktopStyle();

  // Asks the portal on this session bus and listens to it from now on.
  void follow(GDBusConnection* bus);
  // A theme that a window's record forces over the desktop's colour scheme.
  void force_theme(app::Theme theme);

 private:
  static void on_read(GObject* bus, GAsyncResult* result, gpointer self);
  static void on_changed(GDBusConnection* bus, const char* sender, const char* path,
                         const char* interface, const char* signal, GVariant* parameters,
                         gpointer self);
  // Takes one setting of the portal; true when the appearance changed.
  bool take(const char* setting_namespace, const char* key, GVariant* value);
  void apply();

  desktop::DesktopAppearance appearance_;
  std::optional<app::Theme> forced_theme_;
  std::optional<desktop::ToolkitStyle> applied_;
  GObjectPtr<GDBusConnection> bus_;
  GObjectPtr<GCancellable> cancellable_;
  guint subscription_ = 0;
};

}  // namespace zarv::gtk
