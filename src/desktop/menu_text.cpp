/*
 * Handles the "&" marks in menu texts and the white space around them.
 */
#include "desktop/menu_text.hpp"

namespace zarv::desktop {

std::string clean_menu_text(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') {
      shown += text[i];
    } else if (i + 1 < text.size() && text[i + 1] == '&') {
      // The second "&" is skipped so that it cannot start another pair: "&&&" gives a single "&".
      shown += '&';
      ++i;
    }
  }
  return shown;
}

// The result is a view into the caller's characters and lives only as long as they do.
std::string_view trim_menu_text(std::string_view text) {
  constexpr std::string_view kSpace = " \t\n\r\f\v";
  std::size_t first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  std::size_t last = text.find_last_not_of(kSpace);
  return text.substr(first, last - first + 1);
}

}  // namespace zarv::desktop
