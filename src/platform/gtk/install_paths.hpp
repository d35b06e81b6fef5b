#pragma once

#include <string>

namespace zarv::gtk {

// A path relative to the running executable's folder, made absolute and canonical; empty when
// the executable cannot be found. The build tree has the layout of an installation, so this
// finds what the program loads at run time in both.
std::string beside_executable(const char* relative);

// The canonical form of an absolute or relative path.
std::string canonical_path(const char* path);

}  // namespace zarv::gtk
