/*
 * Keeps one menu section matched to the application's windows by rebuilding it whole when a window
 * is added, removed or retitled, or when another becomes active. Each item targets the same
 * stateful action with its own window id, and the action's state is the active window's id, so GTK
 * marks the item whose target equals the state. The signal handlers hold a raw pointer to the
 * object, so each connection made here has to be cut before the object goes.
 */
#include "platform/gtk/window_list_menu.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/gtk/menu_label.hpp"

namespace zarv::gtk {
namespace {

constexpr const char* kActionName = "present-window";

// The application's own windows (not its dialogs), in the order they were opened.
std::vector<GtkApplicationWindow*> listed_windows(GtkApplication* application, GtkWindow* leaving) {
  std::vector<GtkApplicationWindow*> windows;
  for (GList* w = gtk_application_get_windows(application); w; w = w->next) {
    // The leaving window is skipped by pointer, so the result is right whether or not GTK still
    // lists it.
    if (w->data == leaving || !GTK_IS_APPLICATION_WINDOW(w->data)) continue;
    windows.push_back(GTK_APPLICATION_WINDOW(w->data));
  }
  // GTK lists the most recently focused window first; sorting by the rising ids stops items from
  // changing places as focus moves.
  std::sort(windows.begin(), windows.end(), [](auto* a, auto* b) {
    return gtk_application_window_get_id(a) < gtk_application_window_get_id(b);
  });
  return windows;
}

// 0 stands for no active application window, as when a dialog is active; no listed window has that
// id, so no item is marked.
guint active_id(GtkApplication* application) {
  GtkWindow* active = gtk_application_get_active_window(application);
  return active && GTK_IS_APPLICATION_WINDOW(active)
             ? gtk_application_window_get_id(GTK_APPLICATION_WINDOW(active))
             : 0;
}

}  // namespace

WindowListMenu::WindowListMenu(GtkApplication* application, GMenu* window_menu)
    : application_(GObjectPtr<GtkApplication>::ref(application)),
      section_(g_menu_new()),
      action_(g_simple_action_new_stateful(kActionName, G_VARIANT_TYPE_UINT32,
                                           g_variant_new_uint32(active_id(application)))) {
  g_signal_connect(action_.get(), "activate", G_CALLBACK(&WindowListMenu::on_activate), this);
  g_action_map_add_action(G_ACTION_MAP(application), G_ACTION(action_.get()));
  g_menu_append_section(window_menu, nullptr, G_MENU_MODEL(section_.get()));

  g_signal_connect(application, "window-added", G_CALLBACK(&WindowListMenu::on_window_added), this);
  g_signal_connect(application, "window-removed", G_CALLBACK(&WindowListMenu::on_window_removed),
                   this);
  g_signal_connect(application, "notify::active-window", G_CALLBACK(&WindowListMenu::on_changed),
                   this);
  // Windows that were open before the connections above sent no "window-added" to this object, so
  // their titles are watched from here.
  for (GList* w = gtk_application_get_windows(application); w; w = w->next) {
    watch(GTK_WINDOW(w->data));
  }
  rebuild();
}

WindowListMenu::~WindowListMenu() {
  // The windows and the application can outlive this object, and a later title change would
  // otherwise call into freed memory.
  for (GList* w = gtk_application_get_windows(application_.get()); w; w = w->next) {
    g_signal_handlers_disconnect_by_data(w->data, this);
  }
  g_signal_handlers_disconnect_by_data(application_.get(), this);
  g_signal_handlers_disconnect_by_data(action_.get(), this);
  g_action_map_remove_action(G_ACTION_MAP(application_.get()), kActionName);
}

void WindowListMenu::watch(GtkWindow* window) {
  g_signal_connect(window, "notify::title", G_CALLBACK(&WindowListMenu::on_changed), this);
}

void WindowListMenu::on_window_added(GtkApplication*, GtkWindow* window, gpointer self) {
  auto* list = static_cast<WindowListMenu*>(self);
  list->watch(window);
  list->rebuild();
}

void WindowListMenu::on_window_removed(GtkApplication*, GtkWindow* window, gpointer self) {
  auto* list = static_cast<WindowListMenu*>(self);
  // The destructor only walks windows the application still has, so this one has to be
  // disconnected now.
  g_signal_handlers_disconnect_by_data(window, list);
  list->rebuild(window);
}

void WindowListMenu::on_changed(GObject*, GParamSpec*, gpointer self) {
  static_cast<WindowListMenu*>(self)->rebuild();
}

void WindowListMenu::on_activate(GSimpleAction*, GVariant* parameter, gpointer self) {
  auto* list = static_cast<WindowListMenu*>(self);
  // The lookup gives null if the window has closed since the menu was built, and the choice then
  // does nothing.
  GtkWindow* window =
      gtk_application_get_window_by_id(list->application_.get(), g_variant_get_uint32(parameter));
  if (window) gtk_window_present(window);
}

void WindowListMenu::rebuild(GtkWindow* leaving) {
  GtkApplication* application = application_.get();
  g_menu_remove_all(section_.get());
  for (GtkApplicationWindow* window : listed_windows(application, leaving)) {
    const char* title = gtk_window_get_title(GTK_WINDOW(window));
    std::string label = menu_label(title && *title ? title : g_get_application_name());
    GObjectPtr<GMenuItem> item(g_menu_item_new(label.c_str(), nullptr));
    g_menu_item_set_action_and_target_value(
        item.get(), (std::string("app.") + kActionName).c_str(),
        g_variant_new_uint32(gtk_application_window_get_id(window)));
    g_menu_append_item(section_.get(), item.get());
  }
  // Choosing an item does not change the state itself; the mark moves when the presented window
  // becomes active and this runs again.
  g_simple_action_set_state(action_.get(), g_variant_new_uint32(active_id(application)));
}

}  // namespace zarv::gtk
