#include "bridge/extra_mouse_buttons.hpp"

#include <cmath>

namespace zarv::bridge {
namespace {

// Positions are whole numbers between 0 and 4294967295.
std::string coordinate(double value) {
  if (!(value > 0)) return "0";
  if (value >= 4294967295.0) return "4294967295";
  return std::to_string(static_cast<std::uint32_t>(std::trunc(value)));
}

const char* boolean(bool value) { return value ? "true" : "false"; }

}  // namespace

std::string extra_button_script(const ExtraButtonEvent& event) {
  bool release = event.kind == ExtraButtonEvent::Kind::Release;
  int button = static_cast<int>(event.button);
  std::string x = coordinate(event.x), y = coordinate(event.y);
  std::string script = "(function () {\n";
  script += "  const x = " + x + ", y = " + y + ";\n";
  script += "  const event = new MouseEvent(\"" + std::string(release ? "mouseup" : "mousedown") +
            "\", {\n";
  script += "    bubbles: true, cancelable: true, composed: true,\n";
  script += "    button: " + std::to_string(button) + ", buttons: " + std::to_string(event.buttons) +
            ", detail: " + std::to_string(event.detail) + ",\n";
  script += "    clientX: x, clientY: y, screenX: window.screenX + x, screenY: window.screenY + y,\n";
  script += std::string("    ctrlKey: ") + boolean(event.ctrl) + ", metaKey: " + boolean(event.meta) +
            ", shiftKey: " + boolean(event.shift) + ", altKey: " + boolean(event.alt) + ",\n";
  script += "  });\n";
  // These follow from clientX and clientY in a MouseEvent; they are set to the same position.
  script +=
      "  for (const name of [\"x\", \"y\", \"layerX\", \"layerY\", \"pageX\", \"pageY\"]) {\n"
      "    Object.defineProperty(event, name, {value: name.endsWith(\"X\") || name === \"x\" ? x : "
      "y});\n"
      "  }\n";
  script += "  const target = document.elementFromPoint(x, y) || document.documentElement;\n";
  script += "  const proceed = target.dispatchEvent(event);\n";
  if (release) {
    script += std::string("  if (proceed) history.") + (button == 3 ? "back" : "forward") + "();\n";
  }
  script += "})();";
  return script;
}

}  // namespace zarv::bridge
