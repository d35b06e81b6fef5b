#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace zarv::access {

// Which pages an entry applies to: the local ones, or remote ones whose URL matches a pattern
// (the pattern form is described in access/url_pattern.hpp).
struct LocalOrigin {};
struct RemoteOrigin {
  std::string url_pattern;
};

// One grant or one refusal of one command. It applies to a request when the origin context
// matches and either a window pattern matches the window label or a webview pattern matches the
// webview label (glob patterns, see access/label_glob.hpp).
struct CommandEntry {
  std::variant<LocalOrigin, RemoteOrigin> context;
  std::vector<std::string> window_patterns;
  std::vector<std::string> webview_patterns;
  std::optional<std::uint64_t> scope_id;
};

// Allowed or denied values of one scope.
struct Scope {
  std::vector<std::string> allow;
  std::vector<std::string> deny;
};

// The compiled-in table of grants and refusals, fixed when the program is built. Keys are command
// strings ("plugin:" component "|" command, or the bare name of an application command),
// compared byte for byte.
struct ResolvedPermissions {
  bool has_app_acl = false;  // the application declared permissions for its own commands
  std::map<std::string, std::vector<CommandEntry>> allowed;
  std::map<std::string, std::vector<CommandEntry>> denied;
  std::map<std::uint64_t, Scope> command_scopes;
  std::map<std::string, Scope> global_scopes;
};

}  // namespace zarv::access
