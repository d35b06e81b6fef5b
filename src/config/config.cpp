/*
 * Sets this program's fixed values on top of the defaults of the config structs; program_config
 * takes its one window from main_window_config.
 */
#include "config/config.hpp"

#include "zarv/version.hpp"

namespace zarv::app {

WindowConfig main_window_config() {
  WindowConfig window;
  window.label = "main";
  window.title = "ZARV Terminal";
  window.width = 1440;
  window.height = 900;
  window.min_width = 1024;
  window.min_height = 680;
  return window;
}

Config program_config(boost::urls::url frontend_origin) {
  Config config;
  config.product_name = "ZARV Terminal";
  config.version = std::string(build_settings::kVersion);
  config.identifier = "io.halvex.terminal";
  config.app.windows.push_back(main_window_config());
  // Selects the URL alternative of the frontend variant; dev_url stays unset.
  config.build.frontend = std::move(frontend_origin);
  config.packaging.icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                            "icons/icon.icns", "icons/icon.ico"};
  return config;
}

}  // namespace zarv::app
