#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <boost/url/url.hpp>
#include <boost/url/url_view.hpp>

namespace zarv::base {

// The port a scheme uses when a URL names none: 80 for http and ws, 443 for https and wss, 21
// for ftp; nothing for other schemes.
std::optional<std::uint16_t> default_port(std::string_view scheme);

// Whether the URL writes its scheme's default port.
bool has_default_port(const boost::urls::url_view& url);

// An absolute URI as RFC 3986 defines it. Boost.URL 1.81 also accepts a path that does not begin
// with "/" right after an authority ("https://host:443evil" as host, port 443 and path "evil"),
// which is no URI and which would count as that host's origin; such text is refused here.
boost::system::result<boost::urls::url_view> parse_absolute_url(std::string_view text);

// parse_absolute_url for a caller that reads the same text again and again (a page sends all its
// requests from one URL): the last text read is kept with its result.
class UrlReader {
 public:
  // The URL, valid until the next read, or nothing when the text is no absolute URL.
  std::optional<boost::urls::url_view> read(std::string_view text);

 private:
  std::string text_;
  std::optional<boost::urls::url> url_;
};

// "null" for data: URLs and URLs without a host, otherwise scheme://host[:port].
std::string window_origin(const boost::urls::url_view& url);

}  // namespace zarv::base
