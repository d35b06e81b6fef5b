#include "config/label.hpp"

#include <cstdint>

#include <unicode/uchar.h>

#include "base/text.hpp"

namespace zarv::app {
namespace {

bool is_alphanumeric(UChar32 c) {
  // Labels are almost always ASCII, which needs none of the property tables.
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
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

bool is_valid_label(std::string_view label) {
  return base::for_each_utf8(label, [](std::int32_t c, std::string_view) {
    if (c < 0) return false;  // not UTF-8
    return c == '-' || c == '/' || c == ':' || c == '_' || is_alphanumeric(c);
  });
}

}  // namespace zarv::app
