#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/url/grammar/ci_string.hpp>

namespace zarv::bridge {

// Header names compare without regard to ASCII case.
using HttpHeaders = std::multimap<std::string, std::string, boost::urls::grammar::ci_less>;

// Whether the character may appear in a token (a header name, a media type): letters, digits and
// !#$%&'*+-.^_`|~.
bool is_token_char(char c);

// The first value of a header, if the header is present.
std::optional<std::string_view> find_header(const HttpHeaders& headers, std::string_view name);

// A request to the "ipc" scheme as the web view hands it over.
struct HttpRequest {
  std::string method;
  std::string uri;  // absolute, the path still percent-encoded
  HttpHeaders headers;
  std::vector<std::uint8_t> body;
};

struct HttpResponse {
  int status = 200;
  HttpHeaders headers;
  std::vector<std::uint8_t> body;
};

std::vector<std::uint8_t> to_bytes(std::string_view text);

// Whether every byte of a header value is a tab or lies between 0x20 and 0x7E.
bool is_visible(std::string_view value);

// An unsigned 32-bit decimal number with an optional leading "+".
std::optional<std::uint32_t> parse_decimal_u32(std::string_view text);

}  // namespace zarv::bridge
