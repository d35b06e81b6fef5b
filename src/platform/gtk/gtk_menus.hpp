#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <string>

#include "app/app_context.hpp"
#include "desktop/menu_platform.hpp"
#include "platform/gtk/about_panel.hpp"
#include "platform/gtk/glib_ptr.hpp"
#include "platform/gtk/window_list_menu.hpp"

namespace zarv::gtk {

// The application menu as a GMenu model with one GSimpleAction for each item, under the
// application's "app." prefix; items and submenus with nothing to do on this platform are greyed.
// Windows show the model as their menu bar (attach_menu_bar).
class GtkMenus final : public desktop::MenuPlatform {
 public:
  GtkMenus(GtkApplication* application, const app::AppContext& context);
  ~GtkMenus();

  std::string application_name() const override;
  void route_activations(desktop::MenuActivationRoute route) override;

  Result<std::unique_ptr<desktop::NativeMenuObject>> create_item(
      const desktop::PredefinedItem& item) override;
  Result<std::unique_ptr<desktop::NativeMenuObject>> create_submenu(
      const desktop::Submenu& submenu) override;
  Result<std::unique_ptr<desktop::NativeMenuObject>> create_menu(
      const desktop::Menu& menu) override;

  Result<void> set_main_menu(const desktop::Menu& menu) override;
  Result<void> set_windows_menu(const desktop::Submenu& submenu) override;
  Result<void> set_help_menu(const desktop::Submenu& submenu) override;

  void perform(const desktop::PredefinedItem& item) override;

 private:
  static void on_startup(GApplication* application, gpointer self);

  GObjectPtr<GtkApplication> application_;
  // Shared with the actions' signal closures, which may outlive this object.
  std::shared_ptr<desktop::MenuActivationRoute> route_;
  // GTK takes the menu bar only once the application is registered, at its start-up.
  GObjectPtr<GMenuModel> main_menu_;
  gulong startup_handler_ = 0;
  std::unique_ptr<WindowListMenu> window_list_;
  AboutPanel about_;
};

}  // namespace zarv::gtk
