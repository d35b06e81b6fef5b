/*
 * Lets a command answer its request once, whichever thread gets there first. Every way of
 * answering builds an InvokeResponse and passes it to finish, which claims the shared state
 * atomically, so copies of a resolver compete for the same single answer.
 */
#include "bridge/invoke_resolver.hpp"

#include "bridge/json_text.hpp"

namespace zarv::bridge {

InvokeResolver::InvokeResolver(Answer answer) : state_(std::make_shared<State>()) {
  state_->answer = std::move(answer);
}

bool InvokeResolver::respond_value(const boost::json::value& value) {
  auto text = to_json_text(value);
  if (!text) return reject(std::string_view(text.error().message));
  return finish(OkJson{std::move(text).value()});
}

bool InvokeResolver::respond_json_text(std::string text) {
  return finish(OkJson{std::move(text)});
}

bool InvokeResolver::respond_bytes(std::vector<std::uint8_t> bytes) {
  return finish(OkBytes{std::move(bytes)});
}

bool InvokeResolver::reject(boost::json::value error) {
  return finish(Rejection{std::move(error)});
}

bool InvokeResolver::reject(std::string_view message) {
  return finish(Rejection{boost::json::value(boost::json::string(message))});
}

bool InvokeResolver::answered() const {
  return state_->answered.load();
}

bool InvokeResolver::finish(InvokeResponse response) {
  // The exchange sets the flag and reads its old value in one step; with a separate load and
  // store, two threads could both see false and both answer.
  if (state_->answered.exchange(true)) return false;
  // Only the one caller that got here touches the answer; it is released once used.
  Answer answer = std::move(state_->answer);
  state_->answer = nullptr;
  if (answer) answer(std::move(response));
  return true;
}

}  // namespace zarv::bridge
