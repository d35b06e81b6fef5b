#include "platform/gtk/page_focus.hpp"

namespace zarv::gtk {
namespace {

constexpr const char* kPageKey = "zarv-page";

void set_aside_text_views(GtkWidget* web_view) {
  for (GtkWidget* child = gtk_widget_get_first_child(web_view); child;
       child = gtk_widget_get_next_sibling(child)) {
    if (!GTK_IS_TEXT_VIEW(child)) continue;
    gtk_widget_set_can_focus(child, FALSE);
    gtk_accessible_update_state(GTK_ACCESSIBLE(child), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
  }
}

void give_keyboard_to(WebKitWebView* web_view) {
  if (!gtk_widget_has_focus(GTK_WIDGET(web_view))) gtk_widget_grab_focus(GTK_WIDGET(web_view));
}

// The page's context menu closing leaves the keyboard nowhere; its item's command, if one was
// chosen, has already gone to the page.
void on_context_menu_dismissed(WebKitWebView* web_view, gpointer) {
  give_keyboard_to(web_view);
}

}  // namespace

void keep_focus_in_page(WebKitWebView* web_view) {
  set_aside_text_views(GTK_WIDGET(web_view));
  // WebKitGTK 2.52 makes the view only once the web view is shown.
  g_signal_connect_after(web_view, "map", G_CALLBACK(set_aside_text_views), nullptr);
  g_signal_connect(web_view, "context-menu-dismissed", G_CALLBACK(on_context_menu_dismissed),
                   nullptr);
}

// The window holds its page weakly: a window being destroyed drops its web view first.
void set_page_of(GtkWindow* window, WebKitWebView* web_view) {
  auto* page = new gpointer(web_view);
  g_object_add_weak_pointer(G_OBJECT(web_view), page);
  g_object_set_data_full(G_OBJECT(window), kPageKey, page, [](gpointer data) {
    auto* page = static_cast<gpointer*>(data);
    if (*page) g_object_remove_weak_pointer(G_OBJECT(*page), page);
    delete page;
  });
}

WebKitWebView* give_keyboard_to_page(GtkWindow* window) {
  auto* held =
      window ? static_cast<gpointer*>(g_object_get_data(G_OBJECT(window), kPageKey)) : nullptr;
  auto* page = held ? static_cast<WebKitWebView*>(*held) : nullptr;
  if (page) give_keyboard_to(page);
  return page;
}

}  // namespace zarv::gtk
