#pragma once

#include <gtk/gtk.h>

namespace zarv::gtk {

// Puts the application's menu bar (when it has one) at the top of a window's content box, above
// the page, and makes the window's default height that much taller, so that the page keeps the
// planned size. The bar is hidden while the window is full screen. The page keeps the keyboard
// focus, and F10 no longer opens the bar.
void attach_menu_bar(GtkWindow* window, GtkBox* content, GtkWidget* page);

}  // namespace zarv::gtk
