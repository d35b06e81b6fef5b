/*
 * Turns an "ipc" scheme request into an InvokeRequest: the command comes from the URI path, the
 * key, page URL and callback ids from headers, and the arguments from the body. The first missing
 * or malformed part ends the parse with an error. The invoke key is only extracted here, not
 * compared. Header lookups return views into the request's own headers, which therefore have to
 * stay in place until the last step.
 */
#include "bridge/request_parser.hpp"

#include <optional>

#include <boost/url/parse.hpp>

#include "base/text.hpp"
#include "base/url.hpp"
#include "bridge/json_text.hpp"
#include "bridge/media_type.hpp"
#include "bridge/protocol_names.hpp"

namespace zarv::bridge {
namespace {

bool is_ascii_alpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool is_ascii_alnum(char c) {
  return is_ascii_alpha(c) || (c >= '0' && c <= '9');
}

bool is_plain_host_char(char c) {
  return is_ascii_alnum(c) || c == '.' || c == '-' || c == ':';
}

// The encoded path of "scheme://host/path", with a host (and port) of letters, digits, dots and
// hyphens, found by its delimiters alone: every request of the engine has that form, and the full
// parser, which gives the same path for it, cost more than the rest of the request's reading.
std::optional<std::string_view> plain_hierarchical_path(std::string_view uri) {
  std::size_t colon = uri.find(':');
  // A scheme has to start with a letter, so an empty one or a leading digit is left to the full
  // parser.
  if (colon == 0 || colon == std::string_view::npos || !is_ascii_alpha(uri[0])) {
    return std::nullopt;
  }
  for (char c : uri.substr(1, colon - 1)) {
    if (!is_ascii_alnum(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
  }
  if (uri.substr(colon, 3) != "://") return std::nullopt;
  std::string_view rest = uri.substr(colon + 3);
  std::size_t host_end = 0;
  while (host_end < rest.size() && is_plain_host_char(rest[host_end])) ++host_end;
  if (host_end == 0) return std::nullopt;
  if (host_end == rest.size() || rest[host_end] == '?' || rest[host_end] == '#') {
    return std::string_view();
  }
  // Any other character, such as the "@" of user information or the "[" of an IPv6 address, means
  // the host is not plain, so the full parser decides.
  if (rest[host_end] != '/') return std::nullopt;
  std::string_view path = rest.substr(host_end);
  // Without a query or fragment the search gives npos, and substr then keeps the whole path.
  return path.substr(0, path.find_first_of("?#"));
}

// The encoded path of the URI: from the first "/" after the authority to the query or fragment.
std::string_view encoded_path(std::string_view uri) {
  if (auto plain = plain_hierarchical_path(uri)) return *plain;
  // The parsed result is a view over uri, so the returned path points into the caller's text and
  // outlives parsed.
  if (auto parsed = boost::urls::parse_uri_reference(uri)) return parsed->encoded_path();
  // Not a well-formed URI: take the path by its delimiters alone.
  if (auto scheme = uri.find("://"); scheme != std::string_view::npos) {
    uri.remove_prefix(scheme + 3);
    auto slash = uri.find('/');
    uri = slash == std::string_view::npos ? std::string_view() : uri.substr(slash);
  }
  return uri.substr(0, uri.find_first_of("?#"));
}

Result<std::uint32_t> callback_id(const HttpHeaders& headers, std::string_view header,
                                  std::string_view which) {
  auto value = find_header(headers, header);
  if (!value) return Error{"missing " + std::string(header) + " header"};
  std::string prefix = std::string(kHeaderPrefixWord) + " " + std::string(which);
  // The checks run from general to specific so that each failure has its own message: absent, not
  // plain text, then not a 32-bit decimal number.
  if (!is_visible(*value)) return Error{prefix + " header value must be a string"};
  auto id = parse_decimal_u32(*value);
  if (!id) return Error{prefix + " header value must be a numeric string"};
  return *id;
}

}  // namespace

std::string command_from_uri(std::string_view uri) {
  std::string_view path = encoded_path(uri);
  // One slash is removed before decoding, so an encoded slash is kept as part of the name:
  // "/a%2Fb" gives "a/b", and "/%2Fa" gives "/a".
  if (path.starts_with('/')) path.remove_prefix(1);
  return base::percent_decode_lossy(path);
}

Result<InvokeRequest> parse_invoke_request(HttpRequest request) {
  base::UrlReader urls;
  return parse_invoke_request(std::move(request), urls);
}

Result<InvokeRequest> parse_invoke_request(HttpRequest request, base::UrlReader& urls) {
  InvokeRequest parsed;
  parsed.cmd = command_from_uri(request.uri);
  const HttpHeaders& headers = request.headers;

  // This default stays when Content-Type is absent or has bytes outside visible ASCII; a readable
  // value that is not a media type is an error instead.
  std::string media_type = "application/octet-stream";
  if (auto content_type = find_header(headers, "Content-Type");
      content_type && is_visible(*content_type)) {
    auto essence = media_type_essence(*content_type);
    if (!essence) return Error{"unknown content type"};
    media_type = std::move(*essence);
  }

  auto key = find_header(headers, kInvokeKeyHeader);
  if (!key) return Error{"missing " + std::string(kInvokeKeyHeader) + " header"};
  if (!is_visible(*key)) {
    return Error{std::string(kHeaderPrefixWord) + " invoke key header value must be a string"};
  }
  parsed.invoke_key = *key;

  auto origin = find_header(headers, "Origin");
  if (!origin) return Error{"missing Origin header"};
  if (!is_visible(*origin)) return Error{"Origin header value must be a string"};
  auto url = urls.read(*origin);
  if (!url) return Error{"Origin header is not a valid URL"};
  // The URL is copied out of the reader's result, so the request does not depend on later reads
  // through the same reader.
  parsed.url = *url;

  auto callback = callback_id(headers, kCallbackHeader, "callback");
  if (!callback) return callback.error();
  parsed.callback = callback.value();
  auto error = callback_id(headers, kErrorHeader, "error");
  if (!error) return error.error();
  parsed.error = error.value();

  if (media_type == "application/octet-stream") {
    // Raw bytes are moved, not copied, which leaves request.body empty; nothing after this branch
    // reads it.
    parsed.body = std::move(request.body);
  } else if (media_type == "application/json") {
    if (request.body.empty()) {
      // An empty body is not valid JSON text, so it is taken as a call without arguments and
      // becomes an empty object.
      parsed.body = boost::json::object();
    } else {
      std::string_view text(reinterpret_cast<const char*>(request.body.data()),
                            request.body.size());
      auto value = parse_json(text);
      if (!value) return value.error();
      parsed.body = std::move(value).value();
    }
  } else {
    return Error{"content type " + media_type + " is not implemented"};
  }

  // This move comes last because headers refers to request.headers, and key and origin are views
  // into its strings.
  parsed.headers = std::move(request.headers);
  return parsed;
}

}  // namespace zarv::bridge
