#pragma once

#include <webkit/webkit.h>

#include "bridge/http_message.hpp"

namespace zarv::gtk {

// Answers a custom-scheme request with a status, headers and body.
void finish_scheme_request(WebKitURISchemeRequest* request, bridge::HttpResponse response);

}  // namespace zarv::gtk
