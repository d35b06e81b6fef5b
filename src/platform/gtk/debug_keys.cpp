#include "platform/gtk/debug_keys.hpp"

#include <gtk/gtk.h>

#include "platform/gtk/glib_ptr.hpp"

namespace zarv::gtk {
namespace {

constexpr const char* kGuarded = "zarv-inspector-keys-guarded";

// Stops the window's own handler, which would open the inspector, and reports the key as not
// handled, so that it goes on.
gboolean refuse_debugging(GtkWindow* window, gboolean, gpointer) {
  g_signal_stop_emission_by_name(window, "enable-debugging");
  return FALSE;
}

void on_toplevels_changed(GListModel* toplevels, guint position, guint, guint added, gpointer) {
  for (guint i = position; i < position + added; ++i) {
    GObjectPtr<GObject> object(static_cast<GObject*>(g_list_model_get_item(toplevels, i)));
    if (!GTK_IS_WINDOW(object.get()) || g_object_get_data(object.get(), kGuarded)) continue;
    g_object_set_data(object.get(), kGuarded, GINT_TO_POINTER(1));
    g_signal_connect(object.get(), "enable-debugging", G_CALLBACK(refuse_debugging), nullptr);
  }
}

}  // namespace

void keep_debug_keys_for_pages() {
  static bool kept = false;
  if (kept) return;
  kept = true;
  GListModel* toplevels = gtk_window_get_toplevels();
  g_signal_connect(toplevels, "items-changed", G_CALLBACK(on_toplevels_changed), nullptr);
  on_toplevels_changed(toplevels, 0, 0, g_list_model_get_n_items(toplevels), nullptr);
}

}  // namespace zarv::gtk
