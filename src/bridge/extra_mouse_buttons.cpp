/*
 * Turns a press or release of a back or forward mouse button into JavaScript text by filling a
 * template. The event's numbers and flags go in as JSON values, while the history step goes in as
 * a ready piece of code chosen from the kind and button.
 */
#include "bridge/extra_mouse_buttons.hpp"

#include <cmath>

#include "bridge/page_script_text.hpp"
#include "bridge/script_template.hpp"

namespace zarv::bridge {
namespace {

// Positions are whole numbers between 0 and 4294967295.
std::uint64_t coordinate(double value) {
  // The negated test also catches NaN, which compares false with everything, so NaN, zero and
  // negatives all give 0. Both bounds come before the cast because converting a double outside the
  // target's range is undefined; 12.9 becomes 12.
  if (!(value > 0)) return 0;
  if (value >= 4294967295.0) return 4294967295;
  return static_cast<std::uint32_t>(std::trunc(value));
}

}  // namespace

std::string extra_button_script(const ExtraButtonEvent& event) {
  bool release = event.kind == ExtraButtonEvent::Kind::Release;
  bool back = event.button == ExtraButtonEvent::Button::Back;
  std::string after_dispatch;
  // A press leaves this text empty, so the page history moves on release alone.
  if (release)
    after_dispatch = back ? "if (proceed) history.back();" : "if (proceed) history.forward();";
  // Numbers, booleans and plain ASCII always have a JSON text, so rendering cannot fail.
  return render_template(script_text::extra_mouse_button,
                         TemplateArgs{.values = {{"x", coordinate(event.x)},
                                                 {"y", coordinate(event.y)},
                                                 {"type", release ? "mouseup" : "mousedown"},
                                                 {"button", static_cast<int>(event.button)},
                                                 {"buttons", event.buttons},
                                                 {"detail", event.detail},
                                                 {"ctrl", event.ctrl},
                                                 {"meta", event.meta},
                                                 {"shift", event.shift},
                                                 {"alt", event.alt}},
                                      .raw = {{"after_dispatch", after_dispatch}}})
      .value();
}

}  // namespace zarv::bridge
