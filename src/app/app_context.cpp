#include "app/context.hpp"

#include <stdexcept>

#include "app/page_url.hpp"

namespace zarv::app {

Context build_context(std::string_view frontend_url) {
  auto frontend = parse_frontend_url(frontend_url);
  if (!frontend) throw std::runtime_error(frontend.error().message);

  Config config = program_config(std::move(frontend).value());
  auto version = parse_semver(*config.version);
  if (!version) throw std::runtime_error(version.error().message);

  access::ResolvedPermissions permissions;
  auto authority = access::AccessAuthority::build(permissions);
  if (!authority) throw std::runtime_error(authority.error().message);

  return Context{
      .config = std::move(config),
      .assets = AssetTable{},
      .default_window_icon = default_window_icon(),
      .package_info = PackageInfo{.name = "ZARV Terminal",
                                  .version = std::move(version).value(),
                                  .authors = "ZARV",
                                  .description = "ZARV Terminal",
                                  .package_name = "zarv-terminal"},
      .permissions = std::move(permissions),
      .authority = std::move(authority).value(),
  };
}

}  // namespace zarv::app
