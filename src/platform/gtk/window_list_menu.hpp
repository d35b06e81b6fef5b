#pragma once

#include <gtk/gtk.h>

#include "platform/gtk/glib_ptr.hpp"

namespace zarv::gtk {

// Lists the application's windows in a section at the end of the Window submenu, by title, with
// the active one marked; choosing one presents it.
class WindowListMenu {
 public:
  WindowListMenu(GtkApplication* application, GMenu* window_menu);
  WindowListMenu(const WindowListMenu&) = delete;
  WindowListMenu& operator=(const WindowListMenu&) = delete;
  ~WindowListMenu();

 private:
  static void on_window_added(GtkApplication* application, GtkWindow* window, gpointer self);
  static void on_window_removed(GtkApplication* application, GtkWindow* window, gpointer self);
  static void on_changed(GObject* object, GParamSpec* pspec, gpointer self);
  static void on_activate(GSimpleAction* action, GVariant* parameter, gpointer self);

  void watch(GtkWindow* window);
  void rebuild(GtkWindow* leaving = nullptr);

  GObjectPtr<GtkApplication> application_;
  GObjectPtr<GMenu> section_;
  GObjectPtr<GSimpleAction> action_;
};

}  // namespace zarv::gtk
