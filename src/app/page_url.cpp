#include "app/page_url.hpp"

#include <boost/url/grammar/ci_string.hpp>
#include <boost/url/grammar/error.hpp>
#include <boost/url/parse.hpp>

namespace zarv::app {
namespace urls = boost::urls;

std::optional<std::uint16_t> default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  if (scheme == "ftp") return 21;
  return std::nullopt;
}

boost::system::result<urls::url_view> parse_absolute_url(std::string_view text) {
  auto parsed = urls::parse_uri(text);
  if (parsed && parsed->has_authority() && !parsed->encoded_path().empty() &&
      !parsed->encoded_path().starts_with('/')) {
    return urls::grammar::error::invalid;
  }
  return parsed;
}

namespace {

bool has_default_port(const urls::url_view& url) {
  auto port = default_port(url.scheme());
  return url.has_port() && port && url.port_number() == *port;
}

bool is_web_scheme(std::string_view scheme) {
  return scheme == "http" || scheme == "https";
}

}  // namespace

Result<urls::url> parse_frontend_url(std::string_view text) {
  auto parsed = parse_absolute_url(text);
  if (!parsed) {
    return Error{"invalid frontend URL `" + std::string(text) + "`: " + parsed.error().message()};
  }
  urls::url url = *parsed;
  url.normalize_scheme();
  url.normalize_authority();
  if (is_web_scheme(url.scheme())) {
    if (!url.has_authority() || url.encoded_host().empty()) {
      return Error{"invalid frontend URL `" + std::string(text) + "`: empty host"};
    }
    if (url.encoded_path().empty()) url.set_path_absolute(true);
  }
  if (has_default_port(url)) url.remove_port();
  return url;
}

urls::url app_base_url(const Config& config) {
  if (config.build.frontend) {
    if (auto* url = std::get_if<urls::url>(&*config.build.frontend)) return *url;
  }
  urls::url shell;
  shell.set_scheme(kShellScheme);
  shell.set_encoded_host("localhost");
  return shell;
}

Result<urls::url> resolve_page_url(const PageLocation& location, const urls::url_view& base) {
  if (auto* external = std::get_if<ExternalUrl>(&location)) return external->url;
  if (auto* custom = std::get_if<CustomSchemeUrl>(&location)) return custom->url;

  const std::string& path = std::get<AppPath>(location).path;
  if (path == "index.html") return urls::url(base);
  auto reference = urls::parse_relative_ref(path);
  if (!reference) return Error{"invalid url `" + path + "`: " + reference.error().message()};
  urls::url resolved;
  if (auto joined = urls::resolve(base, *reference, resolved); !joined) {
    return Error{"invalid url `" + path + "`: " + joined.error().message()};
  }
  return resolved;
}

namespace {

// The port as written, or the scheme's default when none is written or it equals the default.
std::optional<std::uint16_t> effective_port(const urls::url_view& url) {
  if (url.has_port()) return url.port_number();
  return default_port(url.scheme());
}

bool same_host(const urls::url_view& a, const urls::url_view& b) {
  // Hosts compare case-insensitively; percent-encodings are compared as written after
  // normalisation of the authority.
  urls::url left(a), right(b);
  left.normalize_authority();
  right.normalize_authority();
  return left.encoded_host() == right.encoded_host();
}

}  // namespace

bool is_local(const urls::url_view& url, const urls::url_view& app_base) {
  if (url.scheme_id() == urls::scheme::unknown && url.scheme().empty()) return false;
  if (urls::grammar::ci_is_equal(url.scheme(), kShellScheme) && url.has_authority() &&
      urls::grammar::ci_is_equal(url.encoded_host(), "localhost")) {
    return true;
  }
  return urls::grammar::ci_is_equal(url.scheme(), app_base.scheme()) &&
         url.has_authority() == app_base.has_authority() && same_host(url, app_base) &&
         effective_port(url) == effective_port(app_base);
}

std::string window_origin(const urls::url_view& url) {
  if (url.scheme() == "data" || !url.has_authority() || url.encoded_host().empty()) return "null";
  std::string origin = std::string(url.scheme()) + "://" + std::string(url.encoded_host());
  if (url.has_port() && !has_default_port(url)) origin += ":" + std::string(url.port());
  return origin;
}

}  // namespace zarv::app
