#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "bridge/components.hpp"

namespace zarv::bridge {

inline constexpr std::string_view kChannelComponentName = "channel";

// Answers that commands park for the page to fetch over the channel command, by data id.
class ChannelDataQueue {
 public:
  using Body = std::variant<std::string /* JSON text */, std::vector<std::uint8_t>>;

  void park(std::uint32_t id, Body body);
  // Removes and returns the entry with that id.
  std::optional<Body> take(std::uint32_t id);

 private:
  std::mutex mutex_;
  std::map<std::uint32_t, Body> entries_;
};

// The component through which the page fetches answers that commands parked for it. Its one
// command, "fetch", takes the entry named by the channel-id header out of the queue.
class ChannelComponent final : public Component {
 public:
  explicit ChannelComponent(ChannelDataQueue& queue) : queue_(queue) {}

  std::string_view name() const override { return kChannelComponentName; }
  CommandHandled handle_command(std::string_view command, const InvokeRequest& request,
                                InvokeResolver& resolver) override;

 private:
  ChannelDataQueue& queue_;
};

}  // namespace zarv::bridge
