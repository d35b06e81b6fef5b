#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zarv::desktop {

// The language tags ("fr-FR", "sr-Latn-RS") for the user's locale names in order of preference
// ("fr_FR.UTF-8", "sr_RS@latin"), each once. Names that are no language ("C", "POSIX") or not of
// the form language[_TERRITORY][.codeset][@modifier] are left out; when none is left the list is
// "en-US", what the web engine assumes without one.
std::vector<std::string> language_tags(const std::vector<std::string_view>& locale_names);

}  // namespace zarv::desktop
