#pragma once

#include <functional>
#include <memory>
#include <string>

namespace zarv::desktop {

// A menu item was chosen.
struct MenuActivation {
  std::string item_id;
};

// Carries menu activations to the main thread: each one is queued to the event loop, whatever
// thread it arises on (the main thread included), and handled when the loop runs it.
class MenuActivationRoute {
 public:
  // Queues a task to the event loop; false when the loop is gone.
  using Post = std::function<bool(std::function<void()>)>;
  using Handler = std::function<void(const MenuActivation&)>;

  // A route that drops every activation.
  MenuActivationRoute() = default;
  MenuActivationRoute(Post post, Handler handler);

  // Callable from any thread. False when the activation could not be queued.
  bool deliver(MenuActivation activation) const;

 private:
  Post post_;
  std::shared_ptr<const Handler> handler_;
};

}  // namespace zarv::desktop
