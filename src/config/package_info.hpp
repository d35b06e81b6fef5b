#pragma once

#include <string>

#include "base/result.hpp"
#include "config/config.hpp"
#include "config/semver.hpp"

namespace zarv::app {

struct PackageInfo {
  std::string name;
  SemVer version;
  std::string authors;
  std::string description;
  std::string package_name;
};

// This program's package information, with the version of its configuration; fails when that
// version does not parse.
Result<PackageInfo> program_package_info(const Config& config);

}  // namespace zarv::app
