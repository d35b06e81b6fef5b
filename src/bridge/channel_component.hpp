#pragma once

#include <string_view>

#include "app/components.hpp"

namespace zarv::bridge {

// The component through which the page fetches answers that commands parked for it. Its one
// command, "fetch", takes the entry named by the channel-id header out of the queue.
class ChannelComponent final : public app::Component {
 public:
  explicit ChannelComponent(app::ChannelDataQueue& queue) : queue_(queue) {}

  std::string_view name() const override { return app::kChannelComponentName; }
  app::CommandHandled handle_command(std::string_view command, const InvokeRequest& request,
                                     InvokeResolver& resolver) override;

 private:
  app::ChannelDataQueue& queue_;
};

}  // namespace zarv::bridge
