#pragma once

#include <string_view>

namespace zarv::app {

inline constexpr std::string_view kInvalidLabelMessage =
    "Window labels must only include alphanumeric characters, `-`, `/`, `:` and `_`.";

// A window or webview label: letters and digits of any script, and "-", "/", ":", "_".
bool is_valid_label(std::string_view label);

}  // namespace zarv::app
