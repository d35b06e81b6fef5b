#pragma once

#include <cstdint>
#include <span>

namespace zarv::app {

// A raw RGBA image: 8 bits per channel, rows top to bottom.
struct WindowIcon {
  std::uint32_t width;
  std::uint32_t height;
  std::span<const std::uint8_t> rgba;
};

// The application's 32x32 icon, compiled into read-only data.
WindowIcon default_window_icon();

}  // namespace zarv::app
