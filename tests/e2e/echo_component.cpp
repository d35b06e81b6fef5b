/*
 * Answers three test commands from the JSON body of an invoke request through the resolver. An
 * unknown command, or a missing or wrongly typed `text` or `bytes`, returns No before the resolver
 * is touched.
 */
#include "echo_component.hpp"

#include <cstdint>
#include <variant>
#include <vector>

#include <boost/json/value.hpp>

#include "bridge/invoke.hpp"
#include "bridge/invoke_resolver.hpp"

namespace zarv::test {

bridge::CommandHandled EchoComponent::handle_command(std::string_view command,
                                                     const bridge::InvokeRequest& request,
                                                     bridge::InvokeResolver& resolver) {
  // A body that is not JSON, or not a JSON object, leaves `object` null, and every member lookup
  // then finds nothing.
  const auto* payload = std::get_if<boost::json::value>(&request.body);
  const boost::json::object* object = payload ? payload->if_object() : nullptr;
  auto member = [object](std::string_view name) {
    return object ? object->if_contains(name) : nullptr;
  };
  if (command == "json") {
    const boost::json::value* text = member("text");
    if (!text || !text->is_string()) return bridge::CommandHandled::No;
    resolver.respond_json_text(std::string(text->get_string()));
  } else if (command == "bytes") {
    const boost::json::value* bytes = member("bytes");
    if (!bytes || !bytes->is_array()) return bridge::CommandHandled::No;
    std::vector<std::uint8_t> raw;
    for (const auto& byte : bytes->get_array()) {
      // The cast keeps the low eight bits, so 256 becomes 0 and -1 becomes 255; an element that is
      // not a number makes to_number throw.
      raw.push_back(static_cast<std::uint8_t>(byte.to_number<int>()));
    }
    resolver.respond_bytes(std::move(raw));
  } else if (command == "reject") {
    const boost::json::value* value = member("value");
    // A missing `value` still rejects, with JSON null.
    resolver.reject(value ? *value : boost::json::value());
  } else {
    return bridge::CommandHandled::No;
  }
  return bridge::CommandHandled::Yes;
}

}  // namespace zarv::test
