#pragma once

#include <string_view>

#include "base/result.hpp"
#include "base/url.hpp"
#include "bridge/invoke.hpp"

namespace zarv::bridge {

// Reads a message posted to the "ipc" message handler: a JSON object with "cmd", "callback",
// "error", "payload", the invoke key under "invokeKey" and optional "options" ("headers", an
// object of header values, and "customProtocolIpcBlocked", read and ignored). The request's URL
// is the posting document's.
Result<InvokeRequest> parse_port_message(std::string_view message, std::string_view document_url);
// The same, reading the document's URL through the reader.
Result<InvokeRequest> parse_port_message(std::string_view message, std::string_view document_url,
                                         base::UrlReader& urls);

}  // namespace zarv::bridge
