#pragma once

#include <string_view>

#include <memory>

#include "access/authority.hpp"
#include "access/permission_table.hpp"
#include "app/assets.hpp"
#include "app/config.hpp"
#include "app/package_info.hpp"
#include "app/window_icon.hpp"

namespace zarv::app {

// Everything compiled into the program that the shell is built from. Built once at start-up and
// moved into the shell.
struct Context {
  Config config;
  AssetTable assets;
  WindowIcon default_window_icon;
  PackageInfo package_info;
  access::ResolvedPermissions permissions;
  // The one run-time holder of the table above, built with the rest of the context.
  std::unique_ptr<access::AccessAuthority> authority;
};

// Builds this program's context for a frontend location given as text. Throws std::runtime_error
// when the location or the package version does not parse.
Context build_context(std::string_view frontend_url);

}  // namespace zarv::app
