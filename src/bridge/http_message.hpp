#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarv::bridge {

// Header names compare without regard to ASCII case.
struct HeaderNameLess {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const;
};
using HttpHeaders = std::multimap<std::string, std::string, HeaderNameLess>;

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
