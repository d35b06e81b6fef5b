#include "bridge/request_parser.hpp"

#include <boost/url/parse.hpp>

#include "base/text.hpp"
#include "base/url.hpp"
#include "bridge/json_text.hpp"
#include "bridge/media_type.hpp"
#include "bridge/protocol_names.hpp"

namespace zarv::bridge {
namespace {

// The encoded path of the URI: from the first "/" after the authority to the query or fragment.
std::string_view encoded_path(std::string_view uri) {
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
  if (!is_visible(*value)) return Error{prefix + " header value must be a string"};
  auto id = parse_decimal_u32(*value);
  if (!id) return Error{prefix + " header value must be a numeric string"};
  return *id;
}

}  // namespace

std::string command_from_uri(std::string_view uri) {
  std::string_view path = encoded_path(uri);
  if (path.starts_with('/')) path.remove_prefix(1);
  return base::percent_decode_lossy(path);
}

Result<InvokeRequest> parse_invoke_request(HttpRequest request) {
  InvokeRequest parsed;
  parsed.cmd = command_from_uri(request.uri);
  const HttpHeaders& headers = request.headers;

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
  auto url = base::parse_absolute_url(*origin);
  if (!url) return Error{"Origin header is not a valid URL"};
  parsed.url = *url;

  auto callback = callback_id(headers, kCallbackHeader, "callback");
  if (!callback) return callback.error();
  parsed.callback = callback.value();
  auto error = callback_id(headers, kErrorHeader, "error");
  if (!error) return error.error();
  parsed.error = error.value();

  if (media_type == "application/octet-stream") {
    parsed.body = std::move(request.body);
  } else if (media_type == "application/json") {
    if (request.body.empty()) {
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

  parsed.headers = std::move(request.headers);
  return parsed;
}

}  // namespace zarv::bridge
