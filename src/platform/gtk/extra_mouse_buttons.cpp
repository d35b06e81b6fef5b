/*
 * Catches the back and forward mouse buttons before the web view handles them and replays each
 * press or release as JavaScript run in the page. A click gesture on the view feeds both signals
 * into one handler, which updates a small record of held buttons, builds an event from it and the
 * current modifier state, and evaluates the resulting script. The two signal handlers share that
 * record for the life of the gesture.
 */
#include "platform/gtk/extra_mouse_buttons.hpp"

#include "bridge/extra_mouse_buttons.hpp"

namespace zarv::gtk {
namespace {

constexpr guint kBackButton = 8;
constexpr guint kForwardButton = 9;

// The back and forward buttons that are down; GDK's modifier state has no bits for them.
struct ExtraButtonsDown {
  bool back = false;
  bool forward = false;
};

// GDK numbers the middle button 2 and the right one 3, while the DOM's buttons mask gives right 2
// and middle 4, hence the crossed bits. Right and back held together give 2 | 8 = 10.
std::uint32_t buttons_mask(GdkModifierType state, const ExtraButtonsDown& down) {
  std::uint32_t mask = 0;
  if (state & GDK_BUTTON1_MASK) mask |= 1;
  if (state & GDK_BUTTON3_MASK) mask |= 2;
  if (state & GDK_BUTTON2_MASK) mask |= 4;
  if (down.back) mask |= 8;
  if (down.forward) mask |= 16;
  return mask;
}

void on_button(GtkGestureClick* gesture, int n_press, double x, double y, gpointer data,
               bridge::ExtraButtonEvent::Kind kind) {
  guint button = gtk_gesture_single_get_current_button(GTK_GESTURE_SINGLE(gesture));
  if (button != kBackButton && button != kForwardButton) {
    gtk_gesture_set_state(GTK_GESTURE(gesture), GTK_EVENT_SEQUENCE_DENIED);
    return;
  }
  gtk_gesture_set_state(GTK_GESTURE(gesture), GTK_EVENT_SEQUENCE_CLAIMED);

  auto* down = static_cast<ExtraButtonsDown*>(data);
  // Recorded before the mask is built, so a press includes its own bit and a release no longer
  // does.
  bool pressed = kind == bridge::ExtraButtonEvent::Kind::Press;
  (button == kBackButton ? down->back : down->forward) = pressed;
  GdkModifierType state =
      gtk_event_controller_get_current_event_state(GTK_EVENT_CONTROLLER(gesture));

  bridge::ExtraButtonEvent event{
      .kind = kind,
      .button = button == kBackButton ? bridge::ExtraButtonEvent::Button::Back
                                      : bridge::ExtraButtonEvent::Button::Forward,
      .buttons = buttons_mask(state, *down),
      .detail = n_press,
      .x = x,
      .y = y,
      .ctrl = (state & GDK_CONTROL_MASK) != 0,
      .meta = (state & (GDK_META_MASK | GDK_SUPER_MASK)) != 0,
      .shift = (state & GDK_SHIFT_MASK) != 0,
      .alt = (state & GDK_ALT_MASK) != 0,
  };
  std::string script = bridge::extra_button_script(event);
  auto* web_view = WEBKIT_WEB_VIEW(gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(gesture)));
  webkit_web_view_evaluate_javascript(web_view, script.data(), static_cast<gssize>(script.size()),
                                      nullptr, nullptr, nullptr, nullptr, nullptr);
}

void on_pressed(GtkGestureClick* gesture, int n_press, double x, double y, gpointer data) {
  on_button(gesture, n_press, x, y, data, bridge::ExtraButtonEvent::Kind::Press);
}

void on_released(GtkGestureClick* gesture, int n_press, double x, double y, gpointer data) {
  on_button(gesture, n_press, x, y, data, bridge::ExtraButtonEvent::Kind::Release);
}

}  // namespace

void attach_extra_mouse_buttons(WebKitWebView* web_view) {
  GtkGesture* gesture = gtk_gesture_click_new();
  gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(gesture), 0);  // every button; others denied
  gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(gesture), GTK_PHASE_CAPTURE);
  auto* down = new ExtraButtonsDown;
  // Only this closure frees the record; the "released" one borrows the same pointer, so a second
  // destroy notify there would delete it twice.
  g_signal_connect_data(
      gesture, "pressed", G_CALLBACK(on_pressed), down,
      [](gpointer data, GClosure*) { delete static_cast<ExtraButtonsDown*>(data); },
      GConnectFlags{});
  g_signal_connect(gesture, "released", G_CALLBACK(on_released), down);
  // The widget takes over the gesture's reference, so nothing is unreferenced here.
  gtk_widget_add_controller(GTK_WIDGET(web_view), GTK_EVENT_CONTROLLER(gesture));
}

}  // namespace zarv::gtk
