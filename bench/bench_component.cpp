/*
 * Answers a page's request for JSON text of a chosen size: the size is checked first, and its text
 * is built once and then served from a map.
 */
#include "bench_component.hpp"

#include <variant>

#include <boost/json/value.hpp>

#include "answer_data.hpp"
#include "bridge/invoke.hpp"
#include "bridge/invoke_resolver.hpp"

namespace zarv::bench {

namespace {

constexpr std::size_t kMaxAnswer = 64 * 1024 * 1024;

}  // namespace

bridge::CommandHandled BenchComponent::handle_command(std::string_view command,
                                                      const bridge::InvokeRequest& request,
                                                      bridge::InvokeResolver& resolver) {
  // The resolver stays untouched for a command that isn't handled here.
  if (command != "data") return bridge::CommandHandled::No;
  const auto* payload = std::get_if<boost::json::value>(&request.body);
  const boost::json::object* object = payload ? payload->if_object() : nullptr;
  const boost::json::value* size = object ? object->if_contains("size") : nullptr;
  // A body that isn't a JSON object leaves size null, and 1024.0 parses as a double, so both are
  // refused; exactly 64 MiB passes.
  if (!size || !size->is_int64() || size->as_int64() < 0 ||
      static_cast<std::size_t>(size->as_int64()) > kMaxAnswer) {
    resolver.reject("the payload needs a size between 0 and 64 MiB");
    return bridge::CommandHandled::Yes;
  }
  auto wanted = static_cast<std::size_t>(size->as_int64());
  auto answer = answers_.find(wanted);
  // Entries stay as long as the component does; sizes up to 65 all give "[]".
  if (answer == answers_.end()) answer = answers_.emplace(wanted, answer_data(wanted)).first;
  // Every answer is a fresh text, as a real command's would be.
  resolver.respond_json_text(answer->second);
  return bridge::CommandHandled::Yes;
}

}  // namespace zarv::bench
