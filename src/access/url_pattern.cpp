/*
 * Parses a pattern into scheme, host, port rule and optional path, then tests page URLs against
 * these parts. Parsing cuts the text from left to right and stops at the first part it cannot
 * accept. In matching every part has to agree, and since each is compared separately, a "*" cannot
 * run from one part into the next.
 */
#include "access/url_pattern.hpp"

#include <algorithm>
#include <charconv>

#include <boost/url/url.hpp>

#include "access/label_glob.hpp"
#include "base/text.hpp"
#include "base/url.hpp"

namespace zarv::access {
namespace {

bool is_scheme_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
         c == '-' || c == '.' || c == '*';
}

}  // namespace

Result<UrlPattern> UrlPattern::parse(std::string_view text) {
  auto fail = [text](std::string_view why) {
    return Error{"invalid remote URL pattern `" + std::string(text) + "`: " + std::string(why)};
  };
  UrlPattern pattern;
  pattern.text_ = text;

  auto separator = text.find("://");
  if (separator == std::string_view::npos || separator == 0) return fail("missing scheme");
  std::string_view scheme = text.substr(0, separator);
  if (!std::all_of(scheme.begin(), scheme.end(), is_scheme_char)) return fail("invalid scheme");
  pattern.scheme_ = base::ascii_lowercase(scheme);

  std::string_view rest = text.substr(separator + 3);
  if (rest.find_first_of("?#") != std::string_view::npos) {
    return fail("a query or fragment cannot be matched");
  }
  // The path is cut off before the port is looked for, so a ":" in the path is not taken for a
  // port.
  auto path_start = rest.find('/');
  std::string_view authority = rest.substr(0, path_start);
  if (path_start != std::string_view::npos) pattern.path_ = std::string(rest.substr(path_start));
  if (authority.find('@') != std::string_view::npos) return fail("user information is not allowed");

  // The port follows the last ":" that is not inside an IPv6 literal.
  auto colon = authority.rfind(':');
  // In "[::1]" a "]" follows the last colon, so the whole text is the host; "[::1]:8080" splits
  // into "[::1]" and 8080.
  if (colon != std::string_view::npos && authority.find(']', colon) == std::string_view::npos) {
    std::string_view port = authority.substr(colon + 1);
    authority = authority.substr(0, colon);
    if (port == "*") {
      pattern.port_rule_ = PortRule::Any;
    } else {
      auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), pattern.port_);
      // Numbers above 65535 do not fit port_ and set ec; "80x" stops before the end of the text.
      if (port.empty() || ec != std::errc{} || end != port.data() + port.size()) {
        return fail("invalid port");
      }
      pattern.port_rule_ = PortRule::Exact;
    }
  }
  if (authority.empty()) return fail("missing host");
  pattern.host_ = base::ascii_lowercase(authority);
  return pattern;
}

bool UrlPattern::matches(const boost::urls::url_view& url) const {
  if (!url.has_authority()) return false;
  std::string scheme = base::ascii_lowercase(url.scheme());
  if (!star_pattern_matches(scheme_, scheme)) return false;

  // Works on a copy, as a view cannot be changed; an escaped letter in the host, as in
  // "ex%61mple.com", then compares as "example.com".
  boost::urls::url normalised(url);
  normalised.normalize_authority();
  if (!star_pattern_matches(host_, base::ascii_lowercase(normalised.encoded_host()))) return false;

  auto default_port = base::default_port(scheme);
  std::optional<std::uint16_t> port;
  if (url.has_port()) port = url.port_number();
  switch (port_rule_) {
    case PortRule::Any:
      break;
    case PortRule::Default:
      // For a scheme without a known default, a written port differs from the empty optional and
      // is refused.
      if (port && port != default_port) return false;
      break;
    case PortRule::Exact:
      // The second test is for port 0: with neither a written nor a default port, the fallback 0
      // would otherwise equal it.
      if (port.value_or(default_port.value_or(0)) != port_ || (!port && !default_port)) {
        return false;
      }
      break;
  }

  if (path_) {
    std::string_view path = url.encoded_path();
    if (!star_pattern_matches(*path_, path.empty() ? "/" : path)) return false;
  }
  return true;
}

}  // namespace zarv::access
