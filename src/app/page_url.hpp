#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <boost/url/url.hpp>
#include <boost/url/url_view.hpp>

#include "app/config.hpp"
#include "app/result.hpp"

namespace zarv::app {

// The scheme of the shell's own URLs; its host is always "localhost".
inline constexpr std::string_view kShellScheme = "zarv";

std::optional<std::uint16_t> default_port(std::string_view scheme);

// An absolute URI as RFC 3986 defines it. Boost.URL 1.81 also accepts a path that does not begin
// with "/" right after an authority ("https://host:443evil" as host, port 443 and path "evil"),
// which is no URI and which would count as that host's origin; such text is refused here.
boost::system::result<boost::urls::url_view> parse_absolute_url(std::string_view text);

// Parses the compiled-in frontend location: an absolute URL, normalised (lower-case scheme and
// host, a default port dropped, "/" as the path of a web URL that has none).
Result<boost::urls::url> parse_frontend_url(std::string_view text);

// The URL that app paths resolve against: the frontend location when it is a URL, otherwise the
// shell scheme at host localhost with an empty path.
boost::urls::url app_base_url(const Config& config);

// The absolute URL a web view loads for a page location.
Result<boost::urls::url> resolve_page_url(const PageLocation& location,
                                          const boost::urls::url_view& base);

// Whether a page URL counts as the application's own: the shell scheme at host localhost, or the
// scheme, host and port of the app base URL (a scheme's default port counting as no port).
bool is_local(const boost::urls::url_view& url, const boost::urls::url_view& app_base);

// "null" for data: URLs and URLs without a host, otherwise scheme://host[:port].
std::string window_origin(const boost::urls::url_view& url);

}  // namespace zarv::app
