#pragma once

#include "base/result.hpp"
#include "base/url.hpp"
#include "bridge/http_message.hpp"
#include "bridge/invoke.hpp"

namespace zarv::bridge {

// Reads an "ipc" scheme POST as an invoke request: the command from the path, then the content
// type, invoke key, Origin, callback and error headers in that order, then the body by its media
// type. The first failure ends the parse with the text that the page is answered with.
Result<InvokeRequest> parse_invoke_request(HttpRequest request);
// The same, reading the Origin header's URL through the reader.
Result<InvokeRequest> parse_invoke_request(HttpRequest request, base::UrlReader& urls);

// The path of a URI without its leading "/", percent-decoded, with ill-formed UTF-8 replaced by
// U+FFFD; the query and fragment are not part of it.
std::string command_from_uri(std::string_view uri);

}  // namespace zarv::bridge
