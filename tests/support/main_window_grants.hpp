#pragma once

#include <initializer_list>
#include <memory>
#include <string_view>

#include "access/authority.hpp"

namespace zarv::support {

// The permission table of a driven build: the program's own is empty, and this one grants the
// component's commands to local pages of the window "main", and nothing else. Throws when the
// table cannot be compiled.
std::unique_ptr<access::AccessAuthority> main_window_grants(
    std::string_view component, std::initializer_list<std::string_view> commands);

}  // namespace zarv::support
