#pragma once

#include <string_view>

#include "base/result.hpp"
#include "config/config.hpp"
#include "config/package_info.hpp"
#include "desktop/menu_model.hpp"
#include "desktop/menu_platform.hpp"

namespace zarv::desktop {

// Name and version from the package information; authors and copyright from the packaging
// settings, when they are set.
AboutInfo default_about_info(const app::PackageInfo& package, const app::Config& config);

// The application, File, Edit, View, Window and Help submenus, created in a fixed order. The first
// creation that fails ends the build; whatever was created by then is released.
Result<Menu> build_default_menu(MenuFactory& factory, std::string_view application_name,
                                const app::PackageInfo& package, const app::Config& config);

// Makes the menu the application's main menu and registers its top-level Window and Help
// submenus; a reserved id that is missing or not a submenu is skipped.
Result<void> install_application_menu(MenuPlatform& platform, const Menu& menu);

}  // namespace zarv::desktop
