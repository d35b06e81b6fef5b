#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bridge/http_message.hpp"
#include "config/assets.hpp"

namespace zarv::app {

// The asset path a shell-scheme request path names: one trailing "/" removed, percent-decoded
// (invalid UTF-8 replaced), "index.html" when empty, the leading "/" dropped.
std::string asset_path_for(std::string_view request_path);

// Answers a request to the shell scheme from the asset table: the path itself, then the path
// with ".html", with "/index.html", then "index.html"; otherwise status 500.
bridge::HttpResponse serve_shell_scheme(const AssetTable& assets, std::string_view request_path,
                                        std::string_view window_origin);

}  // namespace zarv::app
