/*
 * Decides whether a request may go on to dispatch. The whole command string is the key for the
 * grant lookup, while its split form decides whether a missing grant matters. The decision itself
 * is made after both locks are released, on copied grants.
 */
#include "access/access_check.hpp"

#include <string>

namespace zarv::access {

CommandTarget split_command(std::string_view cmd) {
  constexpr std::string_view kPrefix = "plugin:";
  if (!cmd.starts_with(kPrefix)) return AppCommand{cmd};
  std::string_view rest = cmd.substr(kPrefix.size());
  auto bar = rest.find('|');
  if (bar == std::string_view::npos) return ComponentCommand{rest, {}};
  std::string_view command = rest.substr(bar + 1);
  // "plugin:a|b|c" gives component "a" and command "b"; the second bar and what follows are
  // dropped here but stay in the lookup key.
  return ComponentCommand{rest.substr(0, bar), command.substr(0, command.find('|'))};
}

Result<Admission> check_access(const AccessAuthority& authority, WindowHandle& window,
                               std::string_view webview_label, std::string_view cmd,
                               const RequestOrigin& origin) {
  std::optional<std::vector<CommandEntry>> grants;
  bool has_app_acl = false;
  {
    auto authority_lock = authority.lock();
    auto window_lock = window.lock();
    grants = authority_lock.resolve_access(cmd, window_lock.label(), webview_label, origin);
    has_app_acl = authority_lock.has_app_acl();
  }  // the window lock is released first, then the authority's

  CommandTarget target = split_command(cmd);
  bool grant_required = std::holds_alternative<ComponentCommand>(target) || has_app_acl ||
                        std::holds_alternative<RemotePage>(origin);
  if (cmd == kChannelFetchCommand) grant_required = false;
  if (grant_required && !grants) {
    return Error{"Command " + std::string(cmd) + " not allowed by ACL"};
  }
  // The target's views point into cmd, so its characters must outlive the Admission.
  return Admission{target, std::move(grants)};
}

}  // namespace zarv::access
