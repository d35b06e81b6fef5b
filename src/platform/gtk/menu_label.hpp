#pragma once

#include <string>
#include <string_view>

namespace zarv::gtk {

// A menu label for GTK, which reads "_" as a mnemonic mark: each one is doubled so that it shows.
std::string menu_label(std::string_view text);

}  // namespace zarv::gtk
