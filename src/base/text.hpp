#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zarv::base {

// The text with ASCII capitals made small; other bytes stay as they are.
std::string ascii_lowercase(std::string_view text);

// One step through UTF-8 text: the code point that starts at a position and the bytes it takes.
// An ill-formed sequence gives -1 and the length of its maximal subpart, the run that U+FFFD
// stands for in lossy decoding.
struct Utf8Step {
  std::int32_t code_point;
  std::size_t length;
};
Utf8Step next_utf8(std::string_view bytes, std::size_t at);

// Calls visit(code_point, sequence) for each sequence of the text in order (code_point -1 for an
// ill-formed one) until visit returns false; gives false when it did.
template <typename Visit>
bool for_each_utf8(std::string_view bytes, Visit visit) {
  for (std::size_t at = 0; at < bytes.size();) {
    Utf8Step step = next_utf8(bytes, at);
    if (!visit(step.code_point, bytes.substr(at, step.length))) return false;
    at += step.length;
  }
  return true;
}

// Whether the bytes are well-formed UTF-8.
bool is_valid_utf8(std::string_view bytes);

// Text with every invalid UTF-8 sequence replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

// Decodes %XX escapes (a "%" not followed by two hex digits stays as it is) and replaces invalid
// UTF-8 in the result by U+FFFD.
std::string percent_decode_lossy(std::string_view text);

}  // namespace zarv::base
