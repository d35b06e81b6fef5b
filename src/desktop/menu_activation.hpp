#pragma once

#include <functional>
#include <memory>
#include <string>

#include "base/main_loop.hpp"

namespace zarv::desktop {

// A menu item was chosen.
struct MenuActivation {
  std::string item_id;
};

// Carries menu activations to the main thread: each one goes through a main loop runner that
// queues it whatever thread it arises on (the main thread included), and is handled when the loop
// runs it.
class MenuActivationRoute {
 public:
  using Handler = std::function<void(const MenuActivation&)>;

  // A route that drops every activation.
  MenuActivationRoute() = default;
  MenuActivationRoute(base::MainLoopRunner run_on_main_loop, Handler handler);

  // Callable from any thread. False when the activation could not be queued.
  bool deliver(MenuActivation activation) const;

 private:
  base::MainLoopRunner run_on_main_loop_;
  std::shared_ptr<const Handler> handler_;
};

}  // namespace zarv::desktop
