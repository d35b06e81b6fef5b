#pragma once

#include <cstdint>
#include <string>

namespace zarv::bridge {

// A press or release of the back or forward mouse button over a web view, in the web view's
// coordinates.
struct ExtraButtonEvent {
  enum class Kind { Press, Release };
  enum class Button { Back = 3, Forward = 4 };
  Kind kind;
  Button button;
  std::uint32_t buttons;  // the pressed-buttons mask, as the page's MouseEvent.buttons
  int detail;             // click count
  double x;
  double y;
  bool ctrl = false, meta = false, shift = false, alt = false;
};

// The script that dispatches the event at the element under the pointer as a MouseEvent, and on
// a release whose default was not prevented goes back or forward one step in the page history.
std::string extra_button_script(const ExtraButtonEvent& event);

}  // namespace zarv::bridge
