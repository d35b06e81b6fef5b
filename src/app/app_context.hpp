#pragma once

#include <memory>
#include <string_view>

#include "access/authority.hpp"
#include "config/assets.hpp"
#include "config/config.hpp"
#include "config/package_info.hpp"
#include "config/window_icon.hpp"

namespace zarv::app {

// Everything compiled into the program that the shell is built from. Built once at start-up and
// moved into the shell.
struct AppContext {
  Config config;
  AssetTable assets;
  WindowIcon default_window_icon;
  PackageInfo package_info;
  // The one run-time holder of the permission table, compiled from it at start-up.
  std::unique_ptr<access::AccessAuthority> authority;
};

// Builds this program's context for a frontend location given as text. Throws std::runtime_error
// when the location or the package version does not parse.
AppContext build_context(std::string_view frontend_url);

}  // namespace zarv::app
