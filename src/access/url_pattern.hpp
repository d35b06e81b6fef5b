#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <boost/url/url_view.hpp>

#include "base/result.hpp"

namespace zarv::access {

// A pattern on remote page URLs, written "scheme://host[:port][path]":
// - scheme and host are compared without regard to case; "*" in them matches any run of
//   characters, so "*.example.com" matches "a.example.com" and "a.b.example.com" but not
//   "example.com";
// - no port matches a URL without a port or with its scheme's default port; a number matches
//   that port (the scheme's default port written or not); "*" matches any port;
// - no path matches every path; otherwise the path, as the URL writes it (percent-encoded), is
//   matched with "*" standing for any run of characters, "/" included;
// - user information, query and fragment cannot be written; those of the URL do not matter.
class UrlPattern {
 public:
  static Result<UrlPattern> parse(std::string_view text);

  bool matches(const boost::urls::url_view& url) const;
  const std::string& text() const { return text_; }

 private:
  UrlPattern() = default;

  std::string text_;
  std::string scheme_;  // lower case
  std::string host_;    // lower case
  enum class PortRule { Default, Any, Exact } port_rule_ = PortRule::Default;
  std::uint16_t port_ = 0;
  std::optional<std::string> path_;
};

}  // namespace zarv::access
