/*
 * Accepts a label when it is well-formed UTF-8 made of alphanumeric characters, in the Unicode
 * sense, and four punctuation marks.
 */
#include "app/label.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace zarv::app {
namespace {

bool is_alphanumeric(UChar32 c) {
  // Labels are almost always ASCII, which needs none of the property tables.
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  // The alphabetic property leaves out digits, so the number categories are tested separately.
  if (u_hasBinaryProperty(c, UCHAR_ALPHABETIC)) return true;
  switch (u_charType(c)) {
    case U_DECIMAL_DIGIT_NUMBER:
    case U_LETTER_NUMBER:
    case U_OTHER_NUMBER:
      return true;
    default:
      return false;
  }
}

}  // namespace

// An empty label is valid, as the loop finds nothing to refuse.
bool is_valid_label(std::string_view label) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(label.data());
  const auto length = static_cast<std::int32_t>(label.size());
  std::int32_t i = 0;
  while (i < length) {
    UChar32 c;
    // U8_NEXT advances i itself and sets c negative on an ill-formed sequence.
    U8_NEXT(bytes, i, length, c);
    if (c < 0) return false;  // not UTF-8
    if (c == '-' || c == '/' || c == ':' || c == '_') continue;
    if (!is_alphanumeric(c)) return false;
  }
  return true;
}

}  // namespace zarv::app
