#include "base/url.hpp"

#include <boost/url/grammar/error.hpp>
#include <boost/url/parse.hpp>

namespace zarv::base {
namespace urls = boost::urls;

std::optional<std::uint16_t> default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  if (scheme == "ftp") return 21;
  return std::nullopt;
}

bool has_default_port(const urls::url_view& url) {
  auto port = default_port(url.scheme());
  return url.has_port() && port && url.port_number() == *port;
}

boost::system::result<urls::url_view> parse_absolute_url(std::string_view text) {
  auto parsed = urls::parse_uri(text);
  if (parsed && parsed->has_authority() && !parsed->encoded_path().empty() &&
      !parsed->encoded_path().starts_with('/')) {
    return urls::grammar::error::invalid;
  }
  return parsed;
}

std::optional<urls::url_view> UrlReader::read(std::string_view text) {
  // The empty text the reader starts with is no absolute URL either.
  if (text != text_) {
    auto parsed = parse_absolute_url(text);
    url_ = parsed ? std::optional<urls::url>(*parsed) : std::nullopt;
    text_ = text;
  }
  if (!url_) return std::nullopt;
  return urls::url_view(*url_);
}

std::string window_origin(const urls::url_view& url) {
  if (url.scheme() == "data" || !url.has_authority() || url.encoded_host().empty()) return "null";
  // Appended piece by piece: GCC 12 at -O3 takes a chain of operator+ here for an overlapping
  // copy (-Wrestrict, its bug 105651).
  std::string origin(url.scheme());
  origin += "://";
  origin += url.encoded_host();
  if (url.has_port() && !has_default_port(url)) {
    origin += ':';
    origin += url.port();
  }
  return origin;
}

}  // namespace zarv::base
