#include "platform/gtk/layout_shortcuts.hpp"

#include <string_view>

namespace zarv::gtk {
namespace {

// The keys of the US layout's main block, by the key codes of the kernel's input layer, which the
// display's key codes are with 8 added (X11 and Wayland alike).
struct KeyRow {
  guint first;
  std::string_view keys;
};
constexpr KeyRow kUsRows[] = {
    {2, "1234567890-="}, {16, "qwertyuiop[]"}, {30, "asdfghjkl;'`"}, {43, "\\zxcvbnm,./"}};
constexpr guint kInputCodeOffset = 8;

guint us_keyval(guint keycode) {
  if (keycode < kInputCodeOffset) return 0;
  const guint code = keycode - kInputCodeOffset;
  for (const KeyRow& row : kUsRows) {
    if (code >= row.first && code - row.first < row.keys.size()) {
      return gdk_unicode_to_keyval(static_cast<guint32>(row.keys[code - row.first]));
    }
  }
  return 0;
}

gboolean on_key_pressed(GtkEventControllerKey* keys, guint keyval, guint keycode,
                        GdkModifierType state, gpointer) {
  const auto modifiers = static_cast<GdkModifierType>(
      state & (GDK_SHIFT_MASK | GDK_CONTROL_MASK | GDK_ALT_MASK | GDK_SUPER_MASK | GDK_META_MASK));
  // A layout of Latin letters matches the accelerators itself; keys without Ctrl are none.
  if (!(modifiers & GDK_CONTROL_MASK) || gdk_keyval_to_unicode(keyval) < 0x80) return FALSE;
  const guint us = us_keyval(keycode);
  if (us == 0) return FALSE;
  GtkWidget* window = gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(keys));
  GtkApplication* application = gtk_window_get_application(GTK_WINDOW(window));
  if (!application) return FALSE;
  gchar* accel = gtk_accelerator_name(us, modifiers);
  gchar** actions = gtk_application_get_actions_for_accel(application, accel);
  const gboolean activated =
      actions[0] && gtk_widget_activate_action_variant(window, actions[0], nullptr);
  g_strfreev(actions);
  g_free(accel);
  return activated;
}

}  // namespace

void match_shortcuts_in_every_layout(GtkWindow* window) {
  GtkEventController* keys = gtk_event_controller_key_new();
  gtk_event_controller_set_propagation_phase(keys, GTK_PHASE_CAPTURE);
  g_signal_connect(keys, "key-pressed", G_CALLBACK(on_key_pressed), nullptr);
  gtk_widget_add_controller(GTK_WIDGET(window), keys);
}

}  // namespace zarv::gtk
