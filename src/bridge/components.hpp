#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/result.hpp"

namespace zarv::bridge {
struct InvokeRequest;
class InvokeResolver;
}  // namespace zarv::bridge

namespace zarv::app {

enum class CommandHandled { Yes, No };

// A named set of native commands, with an optional script put into every page.
class Component {
 public:
  virtual ~Component() = default;
  virtual std::string_view name() const = 0;
  virtual std::optional<std::string_view> page_script() const { return std::nullopt; }
  virtual Result<void> initialize() { return {}; }
  // Offered every navigation of a web view to a new URL; false cancels it.
  virtual bool allow_navigation(std::string_view /*url*/) { return true; }
  // Runs one of this component's commands, which answers through the resolver (now or later,
  // from any thread). No for a command name the component does not know; the resolver is then
  // left unused.
  virtual CommandHandled handle_command(std::string_view /*command*/,
                                        const bridge::InvokeRequest& /*request*/,
                                        bridge::InvokeResolver& /*resolver*/) {
    return CommandHandled::No;
  }
};

// The built-in components in registration order: path, event, window, webview, app, resources,
// image, menu. The channel component is registered after the shared state.
std::vector<std::unique_ptr<Component>> builtin_components();

inline constexpr std::string_view kChannelComponentName = "channel";

// The program's arguments, taken once at start-up.
struct EnvironmentSnapshot {
  std::vector<std::string> args;
};

// Paths the page may reach through scoped commands; this program has none.
struct ScopeSet {};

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

}  // namespace zarv::app
