/*
 * Assembles the start-up context from a frontend location. The location is parsed first because
 * the configuration is built from it, and the package information comes from that configuration. A
 * failed step throws, so the caller gets a complete context or none.
 */
#include "app/app_context.hpp"

#include <stdexcept>

#include "app/page_url.hpp"

namespace zarv::app {

AppContext build_context(std::string_view frontend_url) {
  auto frontend = parse_frontend_url(frontend_url);
  if (!frontend) throw std::runtime_error(frontend.error().message);

  Config config = program_config(std::move(frontend).value());
  auto package_info = program_package_info(config);
  if (!package_info) throw std::runtime_error(package_info.error().message);

  // This program's permission table is empty.
  auto authority = access::AccessAuthority::build(access::ResolvedPermissions{});
  if (!authority) throw std::runtime_error(authority.error().message);

  // config is moved away here, so whatever reads it must run earlier.
  return AppContext{
      .config = std::move(config),
      .assets = AssetTable{},
      .default_window_icon = default_window_icon(),
      .package_info = std::move(package_info).value(),
      .authority = std::move(authority).value(),
  };
}

}  // namespace zarv::app
