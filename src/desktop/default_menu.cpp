/*
 * Builds the standard menu bar from predefined items and hands it to the platform.
 * build_default_menu makes each submenu through submenu_of, which creates the items before their
 * container, and then moves the submenus into one Menu. install_application_menu later finds the
 * Window and Help submenus in that Menu by their reserved ids, so those two must keep the fixed
 * ids given here.
 */
#include "desktop/default_menu.hpp"

#include <initializer_list>

#include "desktop/menu_id.hpp"

namespace zarv::desktop {
namespace {

using enum PredefinedKind;

// Creates the items in order, then the submenu holding them.
Result<Submenu> submenu_of(MenuFactory& factory, std::string_view application_name,
                           std::optional<std::string> id, std::string text,
                           std::initializer_list<PredefinedKind> kinds,
                           const std::optional<AboutInfo>& about = std::nullopt) {
  // This vector owns the finished items, so an early return destroys them together with their
  // native objects.
  std::vector<PredefinedItem> items;
  for (PredefinedKind kind : kinds) {
    auto item = create_predefined_item(factory, kind, application_name, std::nullopt,
                                       kind == About ? about : std::nullopt);
    if (!item) return item.error();
    items.push_back(std::move(item).value());
  }
  return create_submenu(factory, std::move(id), std::move(text), std::move(items));
}

const Submenu* top_level_submenu(const Menu& menu, std::string_view id) {
  for (const MenuEntry& entry : menu.entries) {
    // The first entry with the id decides the result: if it is a plain item, get_if gives null and
    // the search ends.
    if (entry_id(entry) == id) return std::get_if<Submenu>(&entry);
  }
  return nullptr;
}

}  // namespace

AboutInfo default_about_info(const app::PackageInfo& package, const app::Config& config) {
  AboutInfo about;
  about.name = package.name;
  about.version = package.version.to_string();
  // The one publisher becomes a one-element author list; without a publisher the list stays unset
  // rather than empty.
  if (config.packaging.publisher) about.authors = std::vector{*config.packaging.publisher};
  about.copyright = config.packaging.copyright;
  return about;
}

// Window and Help are created first although they stand last in the bar. Creation order decides
// which counter values the ids and serials get: if the counter starts at 1 and nothing else draws
// from it, Window's four items take 1 to 4, its native serial is 5 and Help's is 6.
Result<Menu> build_default_menu(MenuFactory& factory, std::string_view application_name,
                                const app::PackageInfo& package, const app::Config& config) {
  auto window = submenu_of(factory, application_name, std::string(kWindowMenuId), "Window",
                           {Minimize, Maximize, Separator, CloseWindow});
  if (!window) return window.error();
  auto help = submenu_of(factory, application_name, std::string(kHelpMenuId), "Help", {});
  if (!help) return help.error();
  auto application =
      submenu_of(factory, application_name, std::nullopt, package.name,
                 {About, Separator, Services, Separator, Hide, HideOthers, Separator, Quit},
                 default_about_info(package, config));
  if (!application) return application.error();
  auto file = submenu_of(factory, application_name, std::nullopt, "File", {CloseWindow});
  if (!file) return file.error();
  auto edit = submenu_of(factory, application_name, std::nullopt, "Edit",
                         {Undo, Redo, Separator, Cut, Copy, Paste, SelectAll});
  if (!edit) return edit.error();
  auto view = submenu_of(factory, application_name, std::nullopt, "View", {Fullscreen});
  if (!view) return view.error();

  std::vector<MenuEntry> entries;
  // This list sets the order on screen. It holds pointers because submenus own their native
  // objects through unique_ptr and can be moved but not copied.
  for (auto* submenu : {&application, &file, &edit, &view, &window, &help}) {
    entries.emplace_back(std::move(*submenu).value());
  }
  return create_menu(factory, std::move(entries));
}

// Steps already done are not undone: if registering the Window submenu fails, the main menu stays
// set and Help is not tried.
Result<void> install_application_menu(MenuPlatform& platform, const Menu& menu) {
  if (auto set = platform.set_main_menu(menu); !set) return set;
  if (const Submenu* window = top_level_submenu(menu, kWindowMenuId)) {
    if (auto set = platform.set_windows_menu(*window); !set) return set;
  }
  if (const Submenu* help = top_level_submenu(menu, kHelpMenuId)) {
    if (auto set = platform.set_help_menu(*help); !set) return set;
  }
  return {};
}

}  // namespace zarv::desktop
