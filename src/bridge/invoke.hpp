#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include <boost/json/value.hpp>
#include <boost/url/url.hpp>

#include "bridge/http_message.hpp"

namespace zarv::bridge {

// The arguments of a request: a JSON value, or raw bytes sent as application/octet-stream.
using InvokeBody = std::variant<boost::json::value, std::vector<std::uint8_t>>;

// One request from a page, from either transport.
struct InvokeRequest {
  std::string cmd;
  std::uint32_t callback = 0;  // callback id for the result
  std::uint32_t error = 0;     // callback id for the error
  boost::urls::url url;        // the requesting page; empty when it could not be read
  InvokeBody body;
  HttpHeaders headers;
  std::string invoke_key;
};

// The one answer to a request: ok with JSON text or raw bytes, or an error value (in practice a
// message string).
struct OkJson {
  std::string text;
};
struct OkBytes {
  std::vector<std::uint8_t> bytes;
};
struct Rejection {
  boost::json::value value;
};
using InvokeResponse = std::variant<OkJson, OkBytes, Rejection>;

}  // namespace zarv::bridge
