#include "config/window_icon.hpp"

#include <cstddef>

namespace zarv::app {
namespace {

constexpr std::uint32_t kSize = 32;

// Rendered from resources/icon.svg by tools/make-icons.
constexpr std::uint8_t kIcon[] = {
#include "config/window_icon_rgba.inc"
};
static_assert(sizeof kIcon == std::size_t{kSize} * kSize * 4);

}  // namespace

WindowIcon default_window_icon() {
  return {kSize, kSize, kIcon};
}

}  // namespace zarv::app
