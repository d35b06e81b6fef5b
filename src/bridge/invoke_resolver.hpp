#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <boost/json/value.hpp>
#include <boost/json/value_from.hpp>

#include "bridge/invoke.hpp"

namespace zarv::bridge {

// What a command answers through. It can answer once, from any thread; later calls do nothing
// and return false. Copies share the one answer.
class InvokeResolver {
 public:
  using Answer = std::function<void(InvokeResponse)>;

  explicit InvokeResolver(Answer answer);

  // Answers ok with the value as JSON text. A value that cannot be serialised is answered with
  // the error of its serialisation instead.
  template <typename T>
  bool respond(const T& value) {
    boost::json::value converted;
    try {
      converted = boost::json::value_from(value);
    } catch (const std::exception& e) {
      return reject(std::string_view(e.what()));
    }
    return respond_value(converted);
  }
  // Answers ok with JSON text that is already serialised.
  bool respond_json_text(std::string text);
  bool respond_bytes(std::vector<std::uint8_t> bytes);

  bool reject(boost::json::value error);
  bool reject(std::string_view message);
  bool reject(const char* message) { return reject(std::string_view(message)); }

  bool answered() const;

 private:
  bool respond_value(const boost::json::value& value);
  bool finish(InvokeResponse response);

  struct State {
    std::atomic<bool> answered{false};
    Answer answer;
  };
  std::shared_ptr<State> state_;
};

}  // namespace zarv::bridge
