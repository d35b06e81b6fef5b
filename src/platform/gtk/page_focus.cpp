#include "platform/gtk/page_focus.hpp"

namespace zarv::gtk {
namespace {

void set_aside_text_views(GtkWidget* web_view) {
  for (GtkWidget* child = gtk_widget_get_first_child(web_view); child;
       child = gtk_widget_get_next_sibling(child)) {
    if (!GTK_IS_TEXT_VIEW(child)) continue;
    gtk_widget_set_can_focus(child, FALSE);
    gtk_accessible_update_state(GTK_ACCESSIBLE(child), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
  }
}

}  // namespace

void keep_focus_in_page(WebKitWebView* web_view) {
  set_aside_text_views(GTK_WIDGET(web_view));
  // WebKitGTK 2.52 makes the view only once the web view is shown.
  g_signal_connect_after(web_view, "map", G_CALLBACK(set_aside_text_views), nullptr);
}

}  // namespace zarv::gtk
