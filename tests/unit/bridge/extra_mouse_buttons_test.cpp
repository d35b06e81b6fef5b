/*
 * Checks the scripts generated for the back and forward mouse buttons by looking for fragments in
 * their text; nothing is executed. A release should dispatch a mouse event and then navigate, a
 * press only the event.
 */
#include "bridge/extra_mouse_buttons.hpp"

#include <gtest/gtest.h>

namespace zarv::bridge {
namespace {

ExtraButtonEvent event(ExtraButtonEvent::Kind kind, ExtraButtonEvent::Button button, double x,
                       double y) {
  // The two fixed numbers are the same for every event, and no test looks at them.
  return ExtraButtonEvent{kind, button, 8, 1, x, y};
}

TEST(ExtraMouseButtons, ReleaseGoesBackOrForwardUnlessPrevented) {
  using Kind = ExtraButtonEvent::Kind;
  using Button = ExtraButtonEvent::Button;
  std::string back = extra_button_script(event(Kind::Release, Button::Back, 10, 20));
  EXPECT_NE(back.find("new MouseEvent(\"mouseup\""), std::string::npos);
  EXPECT_NE(back.find("button: 3,"), std::string::npos);
  EXPECT_NE(back.find("if (proceed) history.back();"), std::string::npos);
  std::string forward = extra_button_script(event(Kind::Release, Button::Forward, 10, 20));
  EXPECT_NE(forward.find("button: 4,"), std::string::npos);
  EXPECT_NE(forward.find("if (proceed) history.forward();"), std::string::npos);
  std::string press = extra_button_script(event(Kind::Press, Button::Back, 10, 20));
  EXPECT_NE(press.find("new MouseEvent(\"mousedown\""), std::string::npos);
  // Navigation belongs to the release alone; a press that also navigated would move twice per
  // click.
  EXPECT_EQ(press.find("history."), std::string::npos);
}

// Fractions are cut off, not rounded, so 10.9 gives 10. Values outside 0 to 4294967295 are pulled
// to the nearer end: -5 gives 0 and 1e12 gives 4294967295.
TEST(ExtraMouseButtons, PositionsAreClampedAndTruncated) {
  struct Case {
    double x, y;
    const char* written;
  } cases[] = {
      {10.9, 20.2, "const x = 10, y = 20;"},
      {-5, -0.5, "const x = 0, y = 0;"},
      {1e12, 4294967295.5, "const x = 4294967295, y = 4294967295;"},
  };
  for (const auto& c : cases) {
    std::string script = extra_button_script(
        event(ExtraButtonEvent::Kind::Press, ExtraButtonEvent::Button::Back, c.x, c.y));
    EXPECT_NE(script.find(c.written), std::string::npos) << script;
  }
}

}  // namespace
}  // namespace zarv::bridge
