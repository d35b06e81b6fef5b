#include "platform/gtk/menu_bar.hpp"

#include "platform/gtk/page_focus.hpp"

namespace zarv::gtk {
namespace {

// GtkWindow opens its menu bar on F10 (and Shift+F10), before the focused widget sees the key. In
// a terminal F10 belongs to the program running there, so the window's shortcut for it moves to
// Shift+Ctrl+F10, which no terminal program needs: Shift+Ctrl is what the shell's own keys take.
void move_menu_bar_key(GtkWindow* window) {
  GListModel* controllers = gtk_widget_observe_controllers(GTK_WIDGET(window));
  for (guint i = 0; i < g_list_model_get_n_items(controllers); ++i) {
    auto* controller = static_cast<GtkEventController*>(g_list_model_get_item(controllers, i));
    if (g_strcmp0(gtk_event_controller_get_name(controller), "gtk-window-menubar-accel") == 0) {
      GListModel* shortcuts = G_LIST_MODEL(controller);
      for (guint j = 0; j < g_list_model_get_n_items(shortcuts); ++j) {
        auto* shortcut = static_cast<GtkShortcut*>(g_list_model_get_item(shortcuts, j));
        gtk_shortcut_set_trigger(
            shortcut, gtk_keyval_trigger_new(GDK_KEY_F10,
                                             GdkModifierType(GDK_CONTROL_MASK | GDK_SHIFT_MASK)));
        g_object_unref(shortcut);
      }
    }
    g_object_unref(controller);
  }
  g_object_unref(controllers);
}

// The menus in the bar grey their entries whose action is disabled, but the bar does not grey its
// own items, so each takes here the state of the action its entry names, if any. The bar makes one
// item for each entry of the model, in order.
void grey_disabled_items(GtkWidget* bar, GMenuModel* model, GActionGroup* actions) {
  GtkWidget* child = gtk_widget_get_first_child(bar);
  for (int i = 0; child && i < g_menu_model_get_n_items(model);
       ++i, child = gtk_widget_get_next_sibling(child)) {
    char* action = nullptr;
    if (!g_menu_model_get_item_attribute(model, i, G_MENU_ATTRIBUTE_ACTION, "s", &action)) continue;
    gboolean enabled = FALSE;
    const bool known = g_str_has_prefix(action, "app.") &&
                       g_action_group_query_action(actions, action + 4, &enabled, nullptr, nullptr,
                                                   nullptr, nullptr);
    gtk_widget_set_sensitive(child, known && enabled);
    g_free(action);
  }
}

// The menus the bar opens: one popover in each of its items.
template <typename F>
void for_each_menu(GtkWidget* bar, F f) {
  for (GtkWidget* item = gtk_widget_get_first_child(bar); item;
       item = gtk_widget_get_next_sibling(item)) {
    for (GtkWidget* child = gtk_widget_get_first_child(item); child;
         child = gtk_widget_get_next_sibling(child)) {
      if (GTK_IS_POPOVER(child)) f(GTK_POPOVER(child));
    }
  }
}

gboolean return_keyboard_unless_a_menu_is_open(gpointer data) {
  auto* bar = static_cast<GtkWidget*>(data);
  bool open = false;
  for_each_menu(bar,
                [&](GtkPopover* menu) { open = open || gtk_widget_get_visible(GTK_WIDGET(menu)); });
  auto* window = GTK_WINDOW(gtk_widget_get_root(bar));
  if (!open && window) give_keyboard_to_page(window);
  return G_SOURCE_REMOVE;
}

// A menu closing leaves the keyboard in the bar, where no key reaches the page. Moving from one
// menu to the next closes one and opens the other while GTK handles one event, so the bar looks
// once that is done, and before the next event: a key typed right after Escape reaches the page.
void on_menu_closed(GtkPopover*, gpointer bar) {
  g_idle_add_full(G_PRIORITY_HIGH, return_keyboard_unless_a_menu_is_open, g_object_ref(bar),
                  g_object_unref);
}

void on_fullscreened(GtkWindow* window, GParamSpec*, gpointer bar) {
  gtk_widget_set_visible(GTK_WIDGET(bar), !gtk_window_is_fullscreen(window));
}

}  // namespace

void attach_menu_bar(GtkWindow* window, GtkBox* content, GtkWidget* page) {
  // The window shows this bar instead of the one GtkApplicationWindow would add by itself, whose
  // height could not be measured.
  if (GTK_IS_APPLICATION_WINDOW(window)) {
    gtk_application_window_set_show_menubar(GTK_APPLICATION_WINDOW(window), FALSE);
  }
  GtkApplication* application = gtk_window_get_application(window);
  GMenuModel* model = application ? gtk_application_get_menubar(application) : nullptr;
  if (!model) return;

  GtkWidget* bar = gtk_popover_menu_bar_new_from_model(model);
  // Otherwise assistive technologies name it by its class, or not at all.
  gtk_accessible_update_property(GTK_ACCESSIBLE(bar), GTK_ACCESSIBLE_PROPERTY_LABEL, "Main menu",
                                 -1);
  grey_disabled_items(bar, model, G_ACTION_GROUP(application));
  gtk_box_prepend(content, bar);
  for_each_menu(bar, [bar](GtkPopover* menu) {
    g_signal_connect_object(menu, "closed", G_CALLBACK(on_menu_closed), bar, GConnectFlags{});
  });
  move_menu_bar_key(window);
  g_signal_connect_object(window, "notify::fullscreened", G_CALLBACK(on_fullscreened), bar,
                          GConnectFlags{});

  int width = 0, height = 0;
  gtk_window_get_default_size(window, &width, &height);
  if (height > 0) {
    int natural = 0;
    gtk_widget_measure(bar, GTK_ORIENTATION_VERTICAL, -1, nullptr, &natural, nullptr, nullptr);
    gtk_window_set_default_size(window, width, height + natural);
  }
  // Without this, the first focusable widget, a menu of the bar, would take the keys.
  if (page) gtk_window_set_focus(window, page);
}

}  // namespace zarv::gtk
