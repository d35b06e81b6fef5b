#include "bridge/port_message.hpp"

#include <algorithm>
#include <cstddef>

#include <boost/json/monotonic_resource.hpp>

#include "base/url.hpp"
#include "bridge/http_message.hpp"
#include "bridge/json_text.hpp"
#include "bridge/protocol_names.hpp"

namespace zarv::bridge {
namespace json = boost::json;

namespace {

// The stack buffer of a message's parse, and the longest message parsed into it: the parsed value
// takes a few times the text's size, and a parse that outgrows the buffer goes on on the heap.
constexpr std::size_t kStackParseBytes = 8192;
constexpr std::size_t kLargestMessageOnStack = 2048;

bool is_header_name(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), is_token_char);
}

// Field content: no control characters but the tab; bytes above 0x7F are allowed.
bool is_header_value(std::string_view value) {
  return std::all_of(value.begin(), value.end(), [](char c) {
    auto byte = static_cast<unsigned char>(c);
    return byte == '\t' || (byte >= 0x20 && byte != 0x7F);
  });
}

Error missing(std::string_view field) {
  return Error{"missing field `" + std::string(field) + "`"};
}

Result<const json::value*> required(const json::object& object, std::string_view field) {
  auto* value = object.if_contains(field);
  if (!value) return missing(field);
  return value;
}

Result<std::string> string_field(const json::object& object, std::string_view field) {
  auto value = required(object, field);
  if (!value) return value.error();
  if (!value.value()->is_string()) {
    return Error{"field `" + std::string(field) + "` must be a string"};
  }
  return std::string(value.value()->get_string());
}

Result<std::uint32_t> id_field(const json::object& object, std::string_view field) {
  auto value = required(object, field);
  if (!value) return value.error();
  const json::value& number = *value.value();
  if (number.is_uint64() && number.get_uint64() <= 0xFFFFFFFFu) {
    return static_cast<std::uint32_t>(number.get_uint64());
  }
  if (number.is_int64() && number.get_int64() >= 0 && number.get_int64() <= 0xFFFFFFFF) {
    return static_cast<std::uint32_t>(number.get_int64());
  }
  return Error{"field `" + std::string(field) + "` must be an unsigned 32-bit number"};
}

Result<HttpHeaders> option_headers(const json::object& message) {
  HttpHeaders headers;
  auto* options = message.if_contains("options");
  if (!options || options->is_null()) return headers;
  if (!options->is_object()) return Error{"field `options` must be an object"};

  if (auto* blocked = options->get_object().if_contains("customProtocolIpcBlocked");
      blocked && !blocked->is_null() && !blocked->is_bool()) {
    return Error{"field `customProtocolIpcBlocked` must be a boolean"};
  }
  auto* fields = options->get_object().if_contains("headers");
  if (!fields || fields->is_null()) return headers;
  if (!fields->is_object()) return Error{"field `headers` must be an object"};
  for (const auto& [name, value] : fields->get_object()) {
    if (!value.is_string()) {
      return Error{"header `" + std::string(name) + "` must have a string value"};
    }
    std::string_view text = value.get_string();
    if (!is_header_name(name) || !is_header_value(text)) {
      return Error{"invalid header `" + std::string(name) + "` `" + std::string(text) + "`"};
    }
    headers.emplace(std::string(name), std::string(text));
  }
  return headers;
}

}  // namespace

Result<InvokeRequest> parse_port_message(std::string_view message, std::string_view document_url) {
  base::UrlReader urls;
  return parse_port_message(message, document_url, urls);
}

Result<InvokeRequest> parse_port_message(std::string_view message, std::string_view document_url,
                                         base::UrlReader& urls) {
  // A message of the usual size is parsed into a buffer on the stack, which spares the heap a dozen
  // small blocks per invoke (every key and longer string is one); only the payload, which the
  // request keeps, is copied out of it. A larger one is parsed onto the heap and its payload moved.
  unsigned char buffer[kStackParseBytes];
  json::monotonic_resource stack_resource(buffer, sizeof buffer);
  const bool on_stack = message.size() <= kLargestMessageOnStack;
  auto read =
      parse_json(message, on_stack ? json::storage_ptr(&stack_resource) : json::storage_ptr());
  if (!read) return read.error();
  json::value& parsed = read.value();
  if (!parsed.is_object()) return Error{"an invoke message must be a JSON object"};
  json::object& object = parsed.get_object();

  InvokeRequest request;
  auto cmd = string_field(object, "cmd");
  if (!cmd) return cmd.error();
  request.cmd = std::move(cmd).value();
  auto callback = id_field(object, "callback");
  if (!callback) return callback.error();
  request.callback = callback.value();
  auto error = id_field(object, "error");
  if (!error) return error.error();
  request.error = error.value();
  json::value* payload = object.if_contains("payload");
  if (!payload) return missing("payload");
  // A payload on the heap is taken out of the parsed message; one on the stack is copied.
  if (on_stack) {
    request.body = json::value(*payload, json::storage_ptr());
  } else {
    request.body = std::move(*payload);
  }
  auto headers = option_headers(object);
  if (!headers) return headers.error();
  request.headers = std::move(headers).value();
  auto key = string_field(object, kInvokeKeyField);
  if (!key) return key.error();
  request.invoke_key = std::move(key).value();

  // A document URL that does not parse stays empty, which no rule counts as local.
  if (auto url = urls.read(document_url)) request.url = *url;
  return request;
}

}  // namespace zarv::bridge
