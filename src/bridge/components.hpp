#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace zarv::bridge {

struct InvokeRequest;
class InvokeResolver;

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
                                        const InvokeRequest& /*request*/,
                                        InvokeResolver& /*resolver*/) {
    return CommandHandled::No;
  }
};

// The built-in components in registration order: path, event, window, webview, app, resources,
// image, menu. The channel component is registered after them.
std::vector<std::unique_ptr<Component>> builtin_components();

}  // namespace zarv::bridge
