#pragma once

#include <string>
#include <string_view>

namespace zarv::app {

// The text with ASCII capitals made small; other bytes stay as they are.
std::string ascii_lowercase(std::string_view text);

// Whether the bytes are well-formed UTF-8.
bool is_valid_utf8(std::string_view bytes);

// Text with every invalid UTF-8 sequence replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

// Decodes %XX escapes (a "%" not followed by two hex digits stays as it is) and replaces invalid
// UTF-8 in the result by U+FFFD.
std::string percent_decode_lossy(std::string_view text);

}  // namespace zarv::app
