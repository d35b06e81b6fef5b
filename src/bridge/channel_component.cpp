#include "bridge/channel_component.hpp"

#include <type_traits>
#include <variant>

#include "bridge/invoke.hpp"
#include "bridge/invoke_resolver.hpp"
#include "bridge/protocol_names.hpp"

namespace zarv::bridge {

app::CommandHandled ChannelComponent::handle_command(std::string_view command,
                                                     const InvokeRequest& request,
                                                     InvokeResolver& resolver) {
  if (command != "fetch") return app::CommandHandled::No;

  auto header = find_header(request.headers, kChannelIdHeader);
  auto id = header && is_visible(*header) ? parse_decimal_u32(*header) : std::nullopt;
  if (!id) {
    resolver.reject("missing channel id header");
    return app::CommandHandled::Yes;
  }
  auto body = queue_.take(*id);
  if (!body) {
    resolver.reject("data not found");
    return app::CommandHandled::Yes;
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
  return app::CommandHandled::Yes;
}

}  // namespace zarv::bridge
