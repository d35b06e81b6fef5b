#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "access/permission_table.hpp"
#include "access/request_origin.hpp"
#include "access/url_pattern.hpp"
#include "base/result.hpp"

namespace zarv::access {

// The single run-time holder of the resolved permission table, behind one lock. Built once at
// start-up; nothing changes it afterwards.
class AccessAuthority {
 public:
  // Fails when a remote entry's URL pattern does not parse: a refusal that matched nothing would
  // silently grant what it was meant to deny.
  static Result<std::unique_ptr<AccessAuthority>> build(ResolvedPermissions table);

  AccessAuthority(const AccessAuthority&) = delete;
  AccessAuthority& operator=(const AccessAuthority&) = delete;

  // The authority's lock; lookups are made through it.
  class Lock {
   public:
    // Copies of the allowed entries for the key that apply to the request, or nothing when none
    // applies or a denied entry for the key applies.
    std::optional<std::vector<CommandEntry>> resolve_access(std::string_view key,
                                                            std::string_view window_label,
                                                            std::string_view webview_label,
                                                            const RequestOrigin& origin) const;
    bool has_app_acl() const;

   private:
    friend class AccessAuthority;
    explicit Lock(const AccessAuthority& authority)
        : authority_(authority), lock_(authority.mutex_) {}

    const AccessAuthority& authority_;
    std::lock_guard<std::mutex> lock_;
  };

  Lock lock() const { return Lock(*this); }

  // Takes the lock for one lookup.
  std::optional<std::vector<CommandEntry>> resolve_access(std::string_view key,
                                                          std::string_view window_label,
                                                          std::string_view webview_label,
                                                          const RequestOrigin& origin) const;

 private:
  struct CompiledEntry {
    CommandEntry entry;
    std::optional<UrlPattern> remote;  // set for remote entries

    bool applies(std::string_view window_label, std::string_view webview_label,
                 const RequestOrigin& origin) const;
  };
  using CompiledMap = std::map<std::string, std::vector<CompiledEntry>, std::less<>>;

  AccessAuthority() = default;
  static Result<CompiledMap> compile(std::map<std::string, std::vector<CommandEntry>>&& entries);

  mutable std::mutex mutex_;
  bool has_app_acl_ = false;
  CompiledMap allowed_;
  CompiledMap denied_;
};

}  // namespace zarv::access
