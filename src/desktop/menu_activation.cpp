/*
 * Hands each menu activation to the main loop as a closure that calls the shared handler.
 */
#include "desktop/menu_activation.hpp"

namespace zarv::desktop {

MenuActivationRoute::MenuActivationRoute(base::MainLoopRunner run_on_main_loop, Handler handler)
    : run_on_main_loop_(std::move(run_on_main_loop)),
      handler_(std::make_shared<const Handler>(std::move(handler))) {}

bool MenuActivationRoute::deliver(MenuActivation activation) const {
  if (!run_on_main_loop_ || !handler_ || !*handler_) return false;
  // The closure shares ownership of the handler, so a queued activation can still run after the
  // route is destroyed.
  return run_on_main_loop_(
      [handler = handler_, activation = std::move(activation)] { (*handler)(activation); });
}

}  // namespace zarv::desktop
