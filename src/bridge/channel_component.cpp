/*
 * Keeps answers by id until the page collects them. A fetch reads the id from a request header,
 * takes the body out of the queue and answers through the resolver in the form it was parked in,
 * JSON text or bytes. The queue's mutex lets one thread park while another takes.
 */
#include "bridge/channel_component.hpp"

#include <type_traits>
#include <variant>

#include "bridge/invoke.hpp"
#include "bridge/invoke_resolver.hpp"
#include "bridge/protocol_names.hpp"

namespace zarv::bridge {

void ChannelDataQueue::park(std::uint32_t id, Body body) {
  std::lock_guard lock(mutex_);
  // An id parked again before it was taken loses its earlier body.
  entries_.insert_or_assign(id, std::move(body));
}

std::optional<ChannelDataQueue::Body> ChannelDataQueue::take(std::uint32_t id) {
  std::lock_guard lock(mutex_);
  auto entry = entries_.find(id);
  if (entry == entries_.end()) return std::nullopt;
  Body body = std::move(entry->second);
  entries_.erase(entry);
  return body;
}

CommandHandled ChannelComponent::handle_command(std::string_view command,
                                                const InvokeRequest& request,
                                                InvokeResolver& resolver) {
  if (command != "fetch") return CommandHandled::No;

  auto header = find_header(request.headers, kChannelIdHeader);
  // A missing header and one that does not read as an id end in the same rejection.
  auto id = header && is_visible(*header) ? parse_decimal_u32(*header) : std::nullopt;
  if (!id) {
    resolver.reject("missing channel id header");
    return CommandHandled::Yes;
  }
  // The entry leaves the queue here, so a second fetch with this id gets "data not found".
  auto body = queue_.take(*id);
  if (!body) {
    resolver.reject("data not found");
    return CommandHandled::Yes;
  }
  std::visit(
      [&resolver](auto& parked) {
        if constexpr (std::is_same_v<std::decay_t<decltype(parked)>, std::string>) {
          resolver.respond_json_text(std::move(parked));
        } else {
          resolver.respond_bytes(std::move(parked));
        }
      },
      *body);
  return CommandHandled::Yes;
}

}  // namespace zarv::bridge
