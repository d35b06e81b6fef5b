#pragma once

#include <string_view>

#include <boost/url/url_view.hpp>

namespace zarv::app {

// The scheme of the shell's own URLs; its host is always "localhost".
inline constexpr std::string_view kShellScheme = "zarv";

// Whether a page URL counts as the application's own: the shell scheme at host localhost, or the
// scheme, host and port of the app base URL (a scheme's default port counting as no port).
bool is_local(const boost::urls::url_view& url, const boost::urls::url_view& app_base);

}  // namespace zarv::app
