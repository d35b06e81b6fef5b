#include "platform/gtk/text_view_keys.hpp"

#include <gtk/gtk.h>

#include "platform/gtk/glib_ptr.hpp"

namespace zarv::gtk {
namespace {

// The class keys that open something on the text view or toggle its caret; the editing keys,
// which the engine turns into its own commands, stay.
bool acts_on_the_view(GtkShortcutAction* action) {
  if (GTK_IS_SIGNAL_ACTION(action)) {
    return g_strcmp0(gtk_signal_action_get_signal_name(GTK_SIGNAL_ACTION(action)),
                     "toggle-cursor-visible") == 0;
  }
  if (GTK_IS_NAMED_ACTION(action)) {
    const char* name = gtk_named_action_get_action_name(GTK_NAMED_ACTION(action));
    return g_strcmp0(name, "misc.insert-emoji") == 0 || g_strcmp0(name, "menu.popup") == 0;
  }
  return false;
}

}  // namespace

void keep_text_view_keys_for_pages() {
  static bool kept = false;
  if (kept) return;
  kept = true;
  // A widget class's keys are shortcut objects that all its instances share, each instance
  // watching them through its "gtk-widget-class-shortcuts" controller; a throw-away text view
  // reaches them.
  GObjectPtr<GtkWidget> view(GTK_WIDGET(g_object_ref_sink(gtk_text_view_new())));
  GObjectPtr<GListModel> controllers(gtk_widget_observe_controllers(view.get()));
  for (guint i = 0; i < g_list_model_get_n_items(controllers.get()); ++i) {
    GObjectPtr<GObject> controller(
        static_cast<GObject*>(g_list_model_get_item(controllers.get(), i)));
    if (g_strcmp0(gtk_event_controller_get_name(GTK_EVENT_CONTROLLER(controller.get())),
                  "gtk-widget-class-shortcuts") != 0) {
      continue;
    }
    auto* shortcuts = G_LIST_MODEL(controller.get());
    for (guint j = 0; j < g_list_model_get_n_items(shortcuts); ++j) {
      GObjectPtr<GtkShortcut> shortcut(
          static_cast<GtkShortcut*>(g_list_model_get_item(shortcuts, j)));
      if (acts_on_the_view(gtk_shortcut_get_action(shortcut.get()))) {
        gtk_shortcut_set_trigger(shortcut.get(),
                                 GTK_SHORTCUT_TRIGGER(g_object_ref(gtk_never_trigger_get())));
      }
    }
  }
}

}  // namespace zarv::gtk
