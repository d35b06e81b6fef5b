/*
 * Draws the default window icon, a terminal prompt of 32 by 32 RGBA pixels, at compile time. Each
 * pixel gets its colour by testing its position against two nested rounded squares and then the
 * prompt shape.
 */
#include "app/window_icon.hpp"

#include <array>

namespace zarv::app {
namespace {

constexpr int kSize = 32;
using Pixels = std::array<std::uint8_t, kSize * kSize * 4>;

struct Color {
  std::uint8_t r, g, b, a;
};

constexpr Color kClear{0, 0, 0, 0};
constexpr Color kFrame{0x1c, 0x23, 0x33, 0xff};  // dark slate screen
constexpr Color kBorder{0x3b, 0x4a, 0x66, 0xff};
constexpr Color kPrompt{0x4c, 0xe0, 0x8a, 0xff};  // green prompt

constexpr int abs_int(int v) { return v < 0 ? -v : v; }

// Inside a rounded square that leaves a transparent margin of 2 pixels.
constexpr bool inside_rounded(int x, int y, int inset, int radius) {
  int lo = inset, hi = kSize - 1 - inset;
  if (x < lo || x > hi || y < lo || y > hi) return false;
  // Clamps the pixel to the square spanned by the corner centres, so only corners are cut. With
  // inset 2 and radius 6, (2, 2) is measured from (8, 8), and 36 + 36 is more than 36, so it is
  // outside.
  int cx = x < lo + radius ? lo + radius : (x > hi - radius ? hi - radius : x);
  int cy = y < lo + radius ? lo + radius : (y > hi - radius ? hi - radius : y);
  int dx = x - cx, dy = y - cy;
  return dx * dx + dy * dy <= radius * radius;
}

// A terminal prompt: a chevron ">" and a cursor "_".
constexpr bool on_prompt(int x, int y) {
  // The tip is at row 16, columns 14 and 15; the arms end at rows 9 and 23, columns 8 and 9.
  bool chevron = x >= 8 && x <= 15 && y >= 9 && y <= 23 && abs_int((x - 8) - (7 - abs_int(y - 16))) <= 1;
  bool cursor = x >= 17 && x <= 24 && y >= 21 && y <= 23;
  return chevron || cursor;
}

constexpr Pixels draw() {
  Pixels pixels{};
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      Color c = kClear;
      // The one-pixel ring between the two squares becomes the border.
      if (inside_rounded(x, y, 2, 6)) c = inside_rounded(x, y, 3, 5) ? kFrame : kBorder;
      if (c.a != 0 && on_prompt(x, y)) c = kPrompt;
      auto at = static_cast<std::size_t>((y * kSize + x) * 4);
      pixels[at] = c.r;
      pixels[at + 1] = c.g;
      pixels[at + 2] = c.b;
      pixels[at + 3] = c.a;
    }
  }
  return pixels;
}

constexpr Pixels kIcon = draw();

}  // namespace

WindowIcon default_window_icon() { return {kSize, kSize, kIcon}; }

}  // namespace zarv::app
