/*
 * Turns the permission table into entries with parsed URL patterns and answers lookups by exact
 * command key. A lookup scans the denied entries first, and one that applies ends it; the allowed
 * ones are collected only after that. Both lists go through the same test of origin and labels.
 * The mutex is held for as long as the Lock object used for the lookup lives.
 */
#include "access/authority.hpp"

#include <algorithm>

#include "access/label_glob.hpp"

namespace zarv::access {

Result<AccessAuthority::CompiledMap> AccessAuthority::compile(
    std::map<std::string, std::vector<CommandEntry>>&& entries) {
  CompiledMap compiled;
  for (auto& [key, list] : entries) {
    // A key with an empty list is kept, and a lookup of it ends like that of an unknown key.
    auto& out = compiled[key];
    for (auto& entry : list) {
      // The entry is moved before its context is examined, so the pointer below refers to the copy
      // that is kept.
      CompiledEntry item{std::move(entry), std::nullopt};
      if (auto* remote = std::get_if<RemoteOrigin>(&item.entry.context)) {
        auto pattern = UrlPattern::parse(remote->url_pattern);
        if (!pattern) return pattern.error();
        item.remote = std::move(pattern).value();
      }
      out.push_back(std::move(item));
    }
  }
  return compiled;
}

Result<std::unique_ptr<AccessAuthority>> AccessAuthority::build(ResolvedPermissions table) {
  // The constructor is private, which rules out std::make_unique.
  std::unique_ptr<AccessAuthority> authority(new AccessAuthority());
  auto allowed = compile(std::move(table.allowed));
  if (!allowed) return allowed.error();
  auto denied = compile(std::move(table.denied));
  if (!denied) return denied.error();
  authority->has_app_acl_ = table.has_app_acl;
  authority->allowed_ = std::move(allowed).value();
  authority->denied_ = std::move(denied).value();
  return authority;
}

bool AccessAuthority::CompiledEntry::applies(std::string_view window_label,
                                             std::string_view webview_label,
                                             const RequestOrigin& origin) const {
  // A parsed pattern marks a remote entry, so a remote entry never applies to a local page, nor a
  // local entry to a remote one.
  bool origin_matches = remote ? std::holds_alternative<RemotePage>(origin) &&
                                     remote->matches(std::get<RemotePage>(origin).url)
                               : std::holds_alternative<LocalPage>(origin);
  if (!origin_matches) return false;
  auto any_matches = [](const std::vector<std::string>& patterns, std::string_view label) {
    return std::any_of(patterns.begin(), patterns.end(), [label](const std::string& pattern) {
      return label_glob_matches(pattern, label);
    });
  };
  // One matching label is enough. An entry with both pattern lists empty applies to nothing.
  return any_matches(entry.window_patterns, window_label) ||
         any_matches(entry.webview_patterns, webview_label);
}

std::optional<std::vector<CommandEntry>> AccessAuthority::Lock::resolve_access(
    std::string_view key, std::string_view window_label, std::string_view webview_label,
    const RequestOrigin& origin) const {
  if (auto denied = authority_.denied_.find(key); denied != authority_.denied_.end()) {
    for (const auto& item : denied->second) {
      if (item.applies(window_label, webview_label, origin)) return std::nullopt;
    }
  }
  auto allowed = authority_.allowed_.find(key);
  if (allowed == authority_.allowed_.end()) return std::nullopt;
  std::vector<CommandEntry> grants;
  for (const auto& item : allowed->second) {
    if (item.applies(window_label, webview_label, origin)) grants.push_back(item.entry);
  }
  if (grants.empty()) return std::nullopt;
  return grants;
}

bool AccessAuthority::Lock::has_app_acl() const {
  return authority_.has_app_acl_;
}

std::optional<std::vector<CommandEntry>> AccessAuthority::resolve_access(
    std::string_view key, std::string_view window_label, std::string_view webview_label,
    const RequestOrigin& origin) const {
  // The temporary Lock lives until the lookup has returned. The mutex is not recursive, so a
  // thread that already holds a Lock must look up through that one.
  return lock().resolve_access(key, window_label, webview_label, origin);
}

}  // namespace zarv::access
