#pragma once

#include <webkit/webkit.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zarv::gtk {

// Answers a custom-scheme request with a status, headers and body.
void finish_scheme_request(WebKitURISchemeRequest* request, int status,
                           const std::vector<std::pair<std::string, std::string>>& headers,
                           std::vector<std::uint8_t> body);

}  // namespace zarv::gtk
