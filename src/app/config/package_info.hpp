/*
 * Holds the program's name, version and descriptive texts as plain values.
 */
#pragma once

#include <string>

#include "app/semver.hpp"

namespace zarv::app {

struct PackageInfo {
  std::string name;
  SemVer version;
  std::string authors;
  std::string description;
  std::string package_name;
};

}  // namespace zarv::app
