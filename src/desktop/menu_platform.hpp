#pragma once

#include <string>

#include "base/result.hpp"
#include "desktop/menu_activation.hpp"
#include "desktop/menu_model.hpp"

namespace zarv::desktop {

// The toolkit's side of the application menu. Main thread only.
class MenuPlatform : public MenuFactory {
 public:
  // The running application's name as the system reports it.
  virtual std::string application_name() const = 0;

  // Where activations of native items go from now on.
  virtual void route_activations(MenuActivationRoute route) = 0;

  virtual Result<void> set_main_menu(const Menu& menu) = 0;
  // The submenu in which the system lists the open windows.
  virtual Result<void> set_windows_menu(const Submenu& submenu) = 0;
  virtual Result<void> set_help_menu(const Submenu& submenu) = 0;

  // Carries out the item's system action. Terminate is the shell's own and never comes here.
  virtual void perform(const PredefinedItem& item) = 0;

 protected:
  ~MenuPlatform() = default;
};

}  // namespace zarv::desktop
