#pragma once

#include <string>
#include <string_view>

namespace zarv::desktop {

// The text as it is shown: "&&" becomes "&" and every other "&" is dropped.
std::string clean_menu_text(std::string_view text);

// The text without leading and trailing white space.
std::string_view trim_menu_text(std::string_view text);

}  // namespace zarv::desktop
