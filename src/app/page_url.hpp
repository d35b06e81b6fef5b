#pragma once

#include <string_view>

#include <boost/url/url.hpp>
#include <boost/url/url_view.hpp>

#include "base/result.hpp"
#include "config/config.hpp"

namespace zarv::app {

// Parses the compiled-in frontend location: an absolute URL, normalised (lower-case scheme and
// host, a default port dropped, "/" as the path of a web URL that has none).
Result<boost::urls::url> parse_frontend_url(std::string_view text);

// The URL that app paths resolve against: the frontend location when it is a URL, otherwise the
// shell scheme at host localhost with an empty path.
boost::urls::url app_base_url(const Config& config);

// The absolute URL a web view loads for a page location.
Result<boost::urls::url> resolve_page_url(const PageLocation& location,
                                          const boost::urls::url_view& base);

}  // namespace zarv::app
