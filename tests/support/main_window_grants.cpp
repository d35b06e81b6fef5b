/*
 * Builds a permission table in memory with one entry for a command and compiles it into an
 * authority that the caller then owns.
 */
#include "main_window_grants.hpp"

#include <optional>
#include <stdexcept>
#include <string>

namespace zarv::support {

std::unique_ptr<access::AccessAuthority> main_window_grants(
    std::string_view component, std::initializer_list<std::string_view> commands) {
  access::ResolvedPermissions permissions;
  for (std::string_view command : commands) {
    // Joins the parts into the full command string that requests carry: "window" and "close" give
    // "plugin:window|close". A command listed twice gives the same key and so still one entry.
    std::string key = "plugin:" + std::string(component) + "|" + std::string(command);
    permissions.allowed[key] = {access::CommandEntry{.context = access::LocalOrigin{},
                                                     .window_patterns = {"main"},
                                                     .webview_patterns = {},
                                                     .scope_id = std::nullopt}};
  }
  auto authority = access::AccessAuthority::build(std::move(permissions));
  if (!authority) throw std::runtime_error(authority.error().message);
  return std::move(authority).value();
}

}  // namespace zarv::support
