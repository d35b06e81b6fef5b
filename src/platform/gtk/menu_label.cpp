/*
 * Copies the text byte by byte: "a_b" becomes "a__b", and UTF-8 characters pass through intact.
 */
#include "platform/gtk/menu_label.hpp"

namespace zarv::gtk {

std::string menu_label(std::string_view text) {
  std::string label;
  label.reserve(text.size());
  for (char c : text) {
    label += c;
    if (c == '_') label += '_';
  }
  return label;
}

}  // namespace zarv::gtk
