/*
 * Combines fixed names with the version parsed from the configuration.
 */
#include "config/package_info.hpp"

namespace zarv::app {

Result<PackageInfo> program_package_info(const Config& config) {
  // An unset version is parsed as empty text, so parse_semver alone decides whether it fails.
  auto version = parse_semver(config.version.value_or(""));
  if (!version) return version.error();
  return PackageInfo{.name = "ZARV Terminal",
                     .version = std::move(version).value(),
                     .authors = "ZARV",
                     .description = "ZARV Terminal",
                     .package_name = "zarv-terminal"};
}

}  // namespace zarv::app
