/*
 * Lowercases ASCII text, checks and repairs UTF-8, and decodes percent escapes. Validation and
 * lossy decoding both walk the bytes through the header's loop over next_utf8, and percent
 * decoding ends in the lossy pass, so one step function decides what counts as ill-formed.
 */
#include "base/text.hpp"

#include <algorithm>

#include <unicode/utf8.h>
#include <boost/url/grammar/ci_string.hpp>

namespace zarv::base {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string ascii_lowercase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = boost::urls::grammar::to_lower(c);
  return out;
}

// `at` must lie below bytes.size(): the size subtraction is unsigned and would wrap, and U8_NEXT
// reads a byte before it looks at the length.
Utf8Step next_utf8(std::string_view bytes, std::size_t at) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  // ICU counts in 32 bits; a step never reads past the next four bytes.
  const auto length = static_cast<std::int32_t>(std::min<std::size_t>(bytes.size() - at, 4));
  std::int32_t i = 0;
  UChar32 c;
  U8_NEXT(data + at, i, length, c);
  return {c < 0 ? -1 : c, static_cast<std::size_t>(i)};
}

bool is_valid_utf8(std::string_view bytes) {
  return for_each_utf8(bytes, [](std::int32_t c, std::string_view) { return c >= 0; });
}

std::string utf8_lossy(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for_each_utf8(bytes, [&text](std::int32_t c, std::string_view sequence) {
    text.append(c >= 0 ? sequence : std::string_view("\xEF\xBF\xBD"));
    return true;
  });
  return text;
}

// Escapes become raw bytes before the UTF-8 is judged, since one character can span several of
// them: "%C3%A9" gives 12 * 16 + 3 = 0xC3 and then 0xA9, which together are U+00E9.
std::string percent_decode_lossy(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      int high = hex_value(text[i + 1]), low = hex_value(text[i + 2]);
      if (high >= 0 && low >= 0) {
        bytes.push_back(static_cast<char>(high * 16 + low));
        i += 2;
        continue;
      }
    }
    bytes.push_back(text[i]);
  }
  return utf8_lossy(bytes);
}

}  // namespace zarv::base
