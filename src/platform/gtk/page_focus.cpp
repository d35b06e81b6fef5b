#include "platform/gtk/page_focus.hpp"

namespace zarv::gtk {

void keep_focus_in_page(WebKitWebView* web_view) {
  for (GtkWidget* child = gtk_widget_get_first_child(GTK_WIDGET(web_view)); child;
       child = gtk_widget_get_next_sibling(child)) {
    if (GTK_IS_TEXT_VIEW(child)) gtk_widget_set_can_focus(child, FALSE);
  }
}

}  // namespace zarv::gtk
