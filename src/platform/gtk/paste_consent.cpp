/*
 * Holds a clipboard permission request open while a popover asks the person, and answers it when
 * the popover closes. Input controllers and a page script keep the web view's ConsentState
 * current, so that a request finds where to point; on_permission_request then makes a Question and
 * show_question wires it up. The button, the timeout, a loss of focus and an unmap all just close
 * the popover, and on_popover_closed alone answers a shown request and deletes its Question.
 * Callers must not touch the question after close_question.
 */
#include "platform/gtk/paste_consent.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>

#include "platform/gtk/glib_ptr.hpp"
#include "platform/gtk/page_focus.hpp"
#include "platform/gtk/platform_script_text.hpp"
#include "platform/gtk/user_scripts.hpp"

namespace zarv::gtk {
namespace {

constexpr guint kAnswerTimeoutSeconds = 10;

// One request being asked about.
struct Question {
  // Its own reference keeps the request alive after the signal handler returns, until it is
  // answered.
  GObjectPtr<WebKitPermissionRequest> request;
  GtkWidget* popover = nullptr;  // parented to the web view until it closes
  guint timeout = 0;
  gulong window_handler = 0;
  GtkWindow* window = nullptr;
  GtkEventController* focus = nullptr;  // the popover's
  guint focus_check = 0;
  bool allowed = false;
};

struct ConsentState {
  WebKitWebView* web_view;
  // Where the pointer last pressed a button in the page, and whether that came after the last key.
  double pointer_x = 0;
  double pointer_y = 0;
  bool pointer_last = false;
  // Where the page's focused element was when it took the focus, in the web view's coordinates.
  std::optional<GdkRectangle> focused_element{};
  // Null when no question is open; otherwise it blocks a second one. on_popover_closed clears it.
  Question* shown = nullptr;
};

ConsentState* state_of(WebKitWebView* web_view) {
  return static_cast<ConsentState*>(g_object_get_data(G_OBJECT(web_view), "zarv-paste-consent"));
}

void on_pointer_pressed(GtkGestureClick* gesture, int, double x, double y, gpointer data) {
  auto* state = static_cast<ConsentState*>(data);
  state->pointer_x = x;
  state->pointer_y = y;
  state->pointer_last = true;
  // Only watching: the page gets the press as before.
  gtk_gesture_set_state(GTK_GESTURE(gesture), GTK_EVENT_SEQUENCE_DENIED);
}

gboolean on_key_pressed(GtkEventControllerKey*, guint, guint, GdkModifierType, gpointer data) {
  static_cast<ConsentState*>(data)->pointer_last = false;
  return FALSE;
}

void close_question(Question* question) {
  if (question->popover) gtk_popover_popdown(GTK_POPOVER(question->popover));
}

gboolean on_timeout(gpointer data) {
  auto* question = static_cast<Question*>(data);
  // This source ends by its return value, so the id is cleared first and on_popover_closed does
  // not remove it again.
  question->timeout = 0;
  close_question(question);
  return G_SOURCE_REMOVE;
}

// The keyboard focus going to another window ends the question; it moving between the page's
// window and the popover (where X11 gives it when the popover opens) does not.
gboolean close_unless_focused(gpointer data) {
  auto* question = static_cast<Question*>(data);
  question->focus_check = 0;
  // Focus inside the popover counts as well as the window being active: with the window inactive
  // but the button focused, the question stays.
  if (!(question->window && gtk_window_is_active(question->window)) &&
      !gtk_event_controller_focus_contains_focus(GTK_EVENT_CONTROLLER_FOCUS(question->focus))) {
    close_question(question);
  }
  return G_SOURCE_REMOVE;
}

void on_focus_moved(gpointer data) {
  auto* question = static_cast<Question*>(data);
  // Focus leaves one place before it arrives at the next, so the check waits for an idle moment,
  // when the move has settled. Several signals before then share one check.
  if (!question->focus_check) question->focus_check = g_idle_add(close_unless_focused, question);
}

void on_paste_clicked(GtkButton*, gpointer data) {
  auto* question = static_cast<Question*>(data);
  // Set before closing, because on_popover_closed reads it to choose between allow and deny.
  question->allowed = true;
  close_question(question);
}

// A closed popover leaves its web view once GTK has done closing it; both are held until then.
struct ClosedPopover {
  GObjectPtr<GtkWidget> popover;
  GObjectPtr<GtkWidget> web_view;
};

gboolean forget_popover(gpointer data) {
  auto* closed = static_cast<ClosedPopover*>(data);
  // The popover may have lost this parent before the idle call ran; unparenting is due only while
  // it is still attached here.
  if (gtk_widget_get_parent(closed->popover.get()) == closed->web_view.get()) {
    gtk_widget_unparent(closed->popover.get());
  }
  delete closed;
  return G_SOURCE_REMOVE;
}

// Every way the popover goes ends here, once: the request is answered and the page gets the
// keyboard back.
void on_popover_closed(GtkPopover* popover, gpointer data) {
  auto* question = static_cast<Question*>(data);
  auto* web_view = WEBKIT_WEB_VIEW(gtk_widget_get_parent(GTK_WIDGET(popover)));
  if (question->allowed) {
    webkit_permission_request_allow(question->request.get());
  } else {
    webkit_permission_request_deny(question->request.get());
  }
  if (question->timeout) g_source_remove(question->timeout);
  if (question->focus_check) g_source_remove(question->focus_check);
  if (question->window_handler)
    g_signal_handler_disconnect(question->window, question->window_handler);
  // state_of gives null once the web view's data is gone, and only this question's own mark is
  // cleared.
  if (ConsentState* state = state_of(web_view); state && state->shown == question) {
    state->shown = nullptr;
  }
  // The popover, its button and its focus controller live on until forget_popover runs, so their
  // handlers must go before the question does.
  g_signal_handlers_disconnect_by_data(popover, question);
  g_signal_handlers_disconnect_by_data(gtk_popover_get_child(popover), question);
  g_signal_handlers_disconnect_by_data(question->focus, question);
  g_idle_add(forget_popover, new ClosedPopover{GObjectPtr<GtkWidget>::ref(GTK_WIDGET(popover)),
                                               GObjectPtr<GtkWidget>::ref(GTK_WIDGET(web_view))});
  if (question->window) give_keyboard_to_page(question->window);
  delete question;
}

// `at` is in the web view's coordinates, since the popover is parented to it. The handlers get the
// question as a raw pointer, so whatever is connected here must also be undone in
// on_popover_closed.
void show_question(WebKitWebView* web_view, Question* question, GdkRectangle at) {
  GtkWidget* button = gtk_button_new_with_label("Paste");
  gtk_accessible_update_property(GTK_ACCESSIBLE(button), GTK_ACCESSIBLE_PROPERTY_DESCRIPTION,
                                 "Lets the page read the clipboard once", -1);
  g_signal_connect(button, "clicked", G_CALLBACK(on_paste_clicked), question);

  GtkWidget* popover = gtk_popover_new();
  question->popover = popover;
  gtk_accessible_update_property(GTK_ACCESSIBLE(popover), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                 "The page asks to read the clipboard", -1);
  gtk_popover_set_child(GTK_POPOVER(popover), button);
  gtk_popover_set_default_widget(GTK_POPOVER(popover), button);
  gtk_popover_set_position(GTK_POPOVER(popover), GTK_POS_BOTTOM);
  gtk_popover_set_pointing_to(GTK_POPOVER(popover), &at);
  gtk_widget_set_parent(popover, GTK_WIDGET(web_view));
  g_signal_connect(popover, "closed", G_CALLBACK(on_popover_closed), question);

  question->window = GTK_WINDOW(gtk_widget_get_root(GTK_WIDGET(web_view)));
  if (question->window) {
    question->window_handler = g_signal_connect_swapped(question->window, "notify::is-active",
                                                        G_CALLBACK(on_focus_moved), question);
  }
  question->focus = gtk_event_controller_focus_new();
  g_signal_connect_swapped(question->focus, "leave", G_CALLBACK(on_focus_moved), question);
  // The popover takes ownership of the controller; question->focus only borrows it.
  gtk_widget_add_controller(popover, question->focus);
  question->timeout = g_timeout_add_seconds(kAnswerTimeoutSeconds, on_timeout, question);
  // The popover opens last, when the handlers and the timeout that can close it are in place.
  gtk_popover_popup(GTK_POPOVER(popover));
  gtk_widget_grab_focus(button);
}

// A one-pixel rectangle for the popover to point at: (12.5, 40.2) becomes {13, 40, 1, 1}.
GdkRectangle point_at(double x, double y) {
  return {static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)), 1, 1};
}

// The array holds x, y, width and height before zoom. At zoom 1.5, [10, 20, 100, 0] becomes {15,
// 30, 150, 1}, as the size is kept at least 1. A message that is not an array leaves the earlier
// rectangle in place.
void on_focused_element(WebKitUserContentManager*, JSCValue* rect, gpointer web_view) {
  ConsentState* state = state_of(WEBKIT_WEB_VIEW(web_view));
  if (!state || !jsc_value_is_array(rect)) return;
  double zoom = webkit_web_view_get_zoom_level(state->web_view);
  std::array<int, 4> values{};
  for (guint i = 0; i < values.size(); ++i) {
    GObjectPtr<JSCValue> value(jsc_value_object_get_property_at_index(rect, i));
    values[i] = static_cast<int>(std::lround(jsc_value_to_double(value.get()) * zoom));
  }
  state->focused_element =
      GdkRectangle{values[0], values[1], std::max(1, values[2]), std::max(1, values[3])};
}

// Where the question shows: at the pointer when a click led to the read, else at the page's
// focused element, or at the top of the page's middle when it has none.
GdkRectangle question_place(const ConsentState& state) {
  if (state.pointer_last) return point_at(state.pointer_x, state.pointer_y);
  if (state.focused_element) return *state.focused_element;
  return point_at(gtk_widget_get_width(GTK_WIDGET(state.web_view)) / 2.0, 0);
}

void on_unmap(GtkWidget* web_view, gpointer) {
  if (ConsentState* state = state_of(WEBKIT_WEB_VIEW(web_view)); state && state->shown) {
    close_question(state->shown);
  }
}

gboolean on_permission_request(WebKitWebView* web_view, WebKitPermissionRequest* request,
                               gpointer) {
  // FALSE leaves other kinds of request to further handlers or the engine's default.
  if (!WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request)) return FALSE;
  ConsentState* state = state_of(web_view);
  auto* window = GTK_WINDOW(gtk_widget_get_root(GTK_WIDGET(web_view)));
  // Besides a second request, one from a web view without a window or in an inactive window is
  // denied without asking.
  if (state->shown || !window || !gtk_window_is_active(window)) {
    webkit_permission_request_deny(request);
    return TRUE;
  }
  auto* question = new Question{.request = GObjectPtr<WebKitPermissionRequest>::ref(request)};
  // Stored before the popover opens, so that a request arriving meanwhile is denied and a close
  // finds the mark to clear.
  state->shown = question;
  show_question(web_view, question, question_place(*state));
  return TRUE;
}

}  // namespace

void ask_before_clipboard_reads(WebKitWebView* web_view) {
  auto* state = new ConsentState{.web_view = web_view};
  g_object_set_data_full(G_OBJECT(web_view), "zarv-paste-consent", state,
                         [](gpointer data) { delete static_cast<ConsentState*>(data); });
  GtkGesture* pointer = gtk_gesture_click_new();
  // Button 0 means any button, so a middle or right click also counts as the pointer.
  gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(pointer), 0);
  gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(pointer), GTK_PHASE_CAPTURE);
  g_signal_connect(pointer, "pressed", G_CALLBACK(on_pointer_pressed), state);
  gtk_widget_add_controller(GTK_WIDGET(web_view), GTK_EVENT_CONTROLLER(pointer));
  GtkEventController* keys = gtk_event_controller_key_new();
  gtk_event_controller_set_propagation_phase(keys, GTK_PHASE_CAPTURE);
  g_signal_connect(keys, "key-pressed", G_CALLBACK(on_key_pressed), state);
  gtk_widget_add_controller(GTK_WIDGET(web_view), keys);
  WebKitUserContentManager* scripts = webkit_web_view_get_user_content_manager(web_view);
  const std::string text(script_text::focused_element);
  add_shell_world_script(scripts, text.c_str());
  webkit_user_content_manager_register_script_message_handler(scripts, "focusedElement",
                                                              kShellWorld);
  // Connecting through the web view drops the handler when the view goes, as the script manager
  // may outlive it.
  g_signal_connect_object(scripts, "script-message-received::focusedElement",
                          G_CALLBACK(on_focused_element), web_view, GConnectFlags{});
  g_signal_connect(web_view, "permission-request", G_CALLBACK(on_permission_request), nullptr);
  g_signal_connect(web_view, "unmap", G_CALLBACK(on_unmap), nullptr);
}

}  // namespace zarv::gtk
