#pragma once

#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "access/authority.hpp"
#include "access/permission_table.hpp"
#include "access/request_origin.hpp"
#include "access/window_handle.hpp"
#include "base/result.hpp"

namespace zarv::access {

// The one command that passes the check without a grant: the page fetches parked answers with it.
inline constexpr std::string_view kChannelFetchCommand = "plugin:channel|fetch";

// A command string split into what it names: a command of a component, or one of the
// application's own commands (the whole string).
struct ComponentCommand {
  std::string_view component;
  std::string_view command;  // empty when the string has no "|"
};
struct AppCommand {
  std::string_view name;
};
using CommandTarget = std::variant<ComponentCommand, AppCommand>;

CommandTarget split_command(std::string_view cmd);

// A request that may go on to dispatch, with the grants that applied to it (none when it needed
// none and had none).
struct Admission {
  CommandTarget target;
  std::optional<std::vector<CommandEntry>> grants;
};

// The check every request passes before dispatch. It takes the authority's lock, then the
// window's; fails with "Command {cmd} not allowed by ACL" when a grant is required and none
// applies.
Result<Admission> check_access(const AccessAuthority& authority, WindowHandle& window,
                               std::string_view webview_label, std::string_view cmd,
                               const RequestOrigin& origin);

}  // namespace zarv::access
