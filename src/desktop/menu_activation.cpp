#include "desktop/menu_activation.hpp"

namespace zarv::desktop {

MenuActivationRoute::MenuActivationRoute(Post post, Handler handler)
    : post_(std::move(post)), handler_(std::make_shared<const Handler>(std::move(handler))) {}

bool MenuActivationRoute::deliver(MenuActivation activation) const {
  if (!post_ || !handler_ || !*handler_) return false;
  return post_(
      [handler = handler_, activation = std::move(activation)] { (*handler)(activation); });
}

}  // namespace zarv::desktop
