#include "platform/gtk/desktop_style.hpp"

#include <gtk/gtk.h>

namespace zarv::gtk {
namespace {

constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kSettings = "org.freedesktop.portal.Settings";
// A portal that is still starting may take a while; one that never answers is given up on.
constexpr int kReadTimeoutMs = 10000;

// GTK's built-in high-contrast theme, with a dark variant that the dark preference chooses; the
// web engine takes it for a wish for more contrast where it knows that wish.
constexpr const char* kHighContrastTheme = "HighContrast";

}  // namespace

DesktopStyle::~DesktopStyle() {
  if (cancellable_) g_cancellable_cancel(cancellable_.get());
  if (subscription_) g_dbus_connection_signal_unsubscribe(bus_.get(), subscription_);
}

void DesktopStyle::follow(GDBusConnection* bus) {
  if (!bus || bus_) return;
  bus_ = GObjectPtr<GDBusConnection>::ref(bus);
  const std::string appearance(desktop::kAppearanceNamespace);
  // Only the portal's own signals count: the bus delivers those of the name's owner alone.
  subscription_ = g_dbus_connection_signal_subscribe(
      bus, kPortal, kSettings, "SettingChanged", kPortalPath, appearance.c_str(),
      G_DBUS_SIGNAL_FLAGS_NONE, &DesktopStyle::on_changed, this, nullptr);
  cancellable_ = GObjectPtr<GCancellable>(g_cancellable_new());
  const char* namespaces[] = {appearance.c_str(), nullptr};
  g_dbus_connection_call(bus, kPortal, kPortalPath, kSettings, "ReadAll",
                         g_variant_new("(^as)", namespaces), G_VARIANT_TYPE("(a{sa{sv}})"),
                         G_DBUS_CALL_FLAGS_NONE, kReadTimeoutMs, cancellable_.get(),
                         &DesktopStyle::on_read, this);
}

void DesktopStyle::force_theme(app::Theme theme) {
  forced_theme_ = theme;
  apply();
}

void DesktopStyle::on_read(GObject* bus, GAsyncResult* result, gpointer self) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error);
  if (!reply) {
    // No portal, or one that did not answer: the toolkit's default stays. A cancelled read
    // belongs to a style that is gone.
    g_error_free(error);
    return;
  }
  auto* style = static_cast<DesktopStyle*>(self);
  GVariantIter* namespaces = nullptr;
  g_variant_get(reply, "(a{sa{sv}})", &namespaces);
  const char* setting_namespace = nullptr;
  GVariantIter* settings = nullptr;
  bool changed = false;
  while (g_variant_iter_loop(namespaces, "{sa{sv}}", &setting_namespace, &settings)) {
    const char* key = nullptr;
    GVariant* value = nullptr;
    while (g_variant_iter_loop(settings, "{sv}", &key, &value)) {
      changed = style->take(setting_namespace, key, value) || changed;
    }
  }
  g_variant_iter_free(namespaces);
  g_variant_unref(reply);
  if (changed) style->apply();
}

void DesktopStyle::on_changed(GDBusConnection*, const char*, const char*, const char*, const char*,
                              GVariant* parameters, gpointer self) {
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssv)"))) return;
  const char* setting_namespace = nullptr;
  const char* key = nullptr;
  GVariant* value = nullptr;
  g_variant_get(parameters, "(&s&sv)", &setting_namespace, &key, &value);
  auto* style = static_cast<DesktopStyle*>(self);
  if (style->take(setting_namespace, key, value)) style->apply();
  g_variant_unref(value);
}

bool DesktopStyle::take(const char* setting_namespace, const char* key, GVariant* value) {
  // Some portals wrap a value once more.
  GVariant* inner = g_variant_is_of_type(value, G_VARIANT_TYPE_VARIANT)
                        ? g_variant_get_variant(value)
                        : g_variant_ref(value);
  bool changed = false;
  if (g_variant_is_of_type(inner, G_VARIANT_TYPE_UINT32)) {
    changed =
        desktop::take_setting(appearance_, setting_namespace, key, g_variant_get_uint32(inner));
  }
  g_variant_unref(inner);
  return changed;
}

void DesktopStyle::apply() {
  desktop::ToolkitStyle style = desktop::toolkit_style(appearance_, forced_theme_);
  if (applied_ == style) return;
  GtkSettings* settings = gtk_settings_get_default();
  if (!settings) return;
  // Going back to no preference gives GTK its own value again (the user's settings.ini, or
  // the X settings daemon's).
  if (style.dark) {
    g_object_set(settings, "gtk-application-prefer-dark-theme", *style.dark, nullptr);
  } else {
    gtk_settings_reset_property(settings, "gtk-application-prefer-dark-theme");
  }
  bool had_high_contrast = applied_ && applied_->high_contrast;
  if (style.high_contrast && !had_high_contrast) {
    g_object_set(settings, "gtk-theme-name", kHighContrastTheme, nullptr);
  } else if (!style.high_contrast && had_high_contrast) {
    gtk_settings_reset_property(settings, "gtk-theme-name");
  }
  applied_ = style;
}

}  // namespace zarv::gtk
