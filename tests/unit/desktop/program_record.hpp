#pragma once

#include <boost/url/parse.hpp>
#include <boost/url/url.hpp>

#include "config/config.hpp"
#include "config/package_info.hpp"

namespace zarv::desktop::testing {

// The program's configuration and package information, which the shell builds its menu from.
struct ProgramRecord {
  app::Config config =
      app::program_config(boost::urls::url(*boost::urls::parse_uri("https://terminal.example/")));
  app::PackageInfo package_info = app::program_package_info(config).value();
};

}  // namespace zarv::desktop::testing
