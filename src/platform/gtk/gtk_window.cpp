#include "platform/gtk/gtk_window.hpp"

#include <cmath>

#include "platform/gtk/extra_mouse_buttons.hpp"
#include "platform/gtk/layout_shortcuts.hpp"
#include "platform/gtk/live_regions.hpp"
#include "platform/gtk/menu_bar.hpp"
#include "platform/gtk/outside_drops.hpp"
#include "platform/gtk/page_focus.hpp"
#include "platform/gtk/page_key_events.hpp"
#include "platform/gtk/page_languages.hpp"
#include "platform/gtk/paste_consent.hpp"
#include "platform/gtk/selection_paste.hpp"
#include "platform/gtk/software_drawing.hpp"
#include "platform/gtk/test_hooks.hpp"
#include "platform/gtk/user_scripts.hpp"
#include "platform/gtk/web_view_policies.hpp"

namespace zarv::gtk {
namespace {

int logical(double value) {
  return static_cast<int>(std::lround(value));
}

GObjectPtr<WebKitSettings> web_view_settings(const app::WindowConfig& record) {
  GObjectPtr<WebKitSettings> settings(webkit_settings_new());
  WebKitSettings* s = settings.get();
  // The shell carries no developer tools, whatever the record asks.
  webkit_settings_set_enable_developer_extras(s, FALSE);
  webkit_settings_set_enable_javascript_markup(s, !record.javascript_disabled);
  webkit_settings_set_enable_back_forward_navigation_gestures(s, FALSE);
  webkit_settings_set_enable_tabs_to_links(s, TRUE);
  // A page left for another site is not kept alive for going back to it: after a sign-in at
  // another site that page would hold its own web process for as long as it stays in the
  // history. Going back loads it again.
  webkit_settings_set_enable_page_cache(s, FALSE);
  if (record.user_agent) webkit_settings_set_user_agent(s, record.user_agent->c_str());
  choose_page_drawing(s);
  if (test_hooks::adjust_web_view_settings) test_hooks::adjust_web_view_settings(s);
  return settings;
}

GObjectPtr<WebKitUserContentManager> user_content(const std::vector<bridge::InitScript>& scripts) {
  GObjectPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
  mend_key_events_for_pages(content.get());
  list_user_languages_for_pages(content.get());
  paste_primary_selection_for_pages(content.get());
  keep_page_drawing_current(content.get());
  for (const bridge::InitScript& script : scripts) {
    add_document_start_script(content.get(), script.text.c_str(),
                              script.main_frame_only ? Frames::MainOnly : Frames::All);
  }
  return content;
}

// The web view at the origin of a parent of its own: the engine gives the input method the
// cursor's rectangle offset by the view's place in its parent, where GTK takes it in the view's
// own coordinates, so the candidates would show that far below the cursor.
GtkWidget* page_area(GtkWidget* view) {
  GtkWidget* area = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_append(GTK_BOX(area), view);
  return area;
}

void apply_window_settings(GtkWindow* window, const app::WindowConfig& record) {
  gtk_window_set_title(window, record.title.c_str());
  gtk_window_set_resizable(window, record.resizable);
  gtk_window_set_decorated(window, record.decorations);
  gtk_window_set_deletable(window, record.closable);
  gtk_window_set_default_size(window, logical(record.width), logical(record.height));
  if (record.maximized) gtk_window_maximize(window);
  if (record.fullscreen) gtk_window_fullscreen(window);
}

}  // namespace

Result<std::unique_ptr<app::NativeWindow>> GtkNativeWindow::create(
    GtkApplication* application, const app::WindowPlan& plan, WebKitWebContext* web_context,
    GObjectPtr<WebKitNetworkSession> session, GtkNativeWindow* parent,
    app::PlatformEvents& events) {
  const app::WindowConfig& record = *plan.record;
  std::unique_ptr<GtkNativeWindow> native(new GtkNativeWindow(plan.label, plan.url, events));

  auto* window = GTK_WINDOW(gtk_application_window_new(application));
  native->window_ = window;
  apply_window_settings(window, record);
  if (parent) gtk_window_set_transient_for(window, parent->window());

  GObjectPtr<WebKitSettings> settings = web_view_settings(record);
  GObjectPtr<WebKitUserContentManager> scripts = user_content(plan.init_scripts);
  auto* web_view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW,                   //
                                                "web-context", web_context,             //
                                                "network-session", session.get(),       //
                                                "settings", settings.get(),             //
                                                "user-content-manager", scripts.get(),  //
                                                nullptr));
  native->web_view_ = web_view;
  if (record.background_color) {
    const auto& c = *record.background_color;
    GdkRGBA rgba{c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
    webkit_web_view_set_background_color(web_view, &rgba);
  }

  // The web view fills the page area; its size request is the smallest page the user can make.
  GtkWidget* view = GTK_WIDGET(web_view);
  gtk_widget_set_hexpand(view, TRUE);
  gtk_widget_set_vexpand(view, TRUE);
  gtk_widget_set_size_request(view, record.min_width ? logical(*record.min_width) : -1,
                              record.min_height ? logical(*record.min_height) : -1);
  gtk_widget_set_visible(view, record.visible);
  GtkWidget* content = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_append(GTK_BOX(content), page_area(view));
  gtk_window_set_child(window, content);
  attach_menu_bar(window, GTK_BOX(content), view);
  match_shortcuts_in_every_layout(window);

  attach_web_view_policies(web_view, window, plan.label, plan.window_origin, events);
  attach_extra_mouse_buttons(web_view);
  keep_focus_in_page(web_view);
  set_page_of(window, web_view);
  ask_before_clipboard_reads(web_view);
  announce_live_regions(web_view);
  if (record.drag_drop_enabled) refuse_outside_drops(web_view);
  if (test_hooks::adjust_web_view) test_hooks::adjust_web_view(web_view);
  native->destroy_handler_ =
      g_signal_connect(window, "destroy", G_CALLBACK(&GtkNativeWindow::on_destroy), native.get());

  native->visible_ = record.visible;
  native->focus_ = record.focus;
  return std::unique_ptr<app::NativeWindow>(std::move(native));
}

GtkNativeWindow::~GtkNativeWindow() {
  if (!window_) return;
  g_signal_handler_disconnect(window_, destroy_handler_);
  gtk_window_destroy(window_);
}

// The load starts before the window is shown, so that the engine starts the page's processes
// while the window is realised rather than after.
void GtkNativeWindow::load_page() {
  webkit_web_view_load_uri(web_view_, url_.c_str());
  show();
}

void GtkNativeWindow::show() {
  if (!visible_) return;
  if (focus_) {
    gtk_window_present(window_);
  } else {
    gtk_widget_set_visible(GTK_WIDGET(window_), TRUE);
  }
}

void GtkNativeWindow::evaluate_script(const std::string& script) {
  if (!web_view_) return;
  webkit_web_view_evaluate_javascript(web_view_, script.data(), static_cast<gssize>(script.size()),
                                      nullptr, nullptr, nullptr, nullptr, nullptr);
}

void GtkNativeWindow::on_destroy(GtkWidget*, gpointer self) {
  auto* native = static_cast<GtkNativeWindow*>(self);
  native->window_ = nullptr;
  native->web_view_ = nullptr;
  // The shell drops this object in the call; nothing of it is touched afterwards.
  std::string label = native->label_;
  native->events_.on_window_destroyed(label);
}

}  // namespace zarv::gtk
