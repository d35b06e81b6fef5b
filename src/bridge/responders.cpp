/*
 * Turns the answer to an invoke into what the page receives, by one of two routes.
 * custom_protocol_response builds an HTTP response that carries the data as its body, while
 * message_port_script builds a script that hands the data to a callback of the page. A Rejection
 * passes through error_json_text on both routes, so its JSON text is the same either way. No state
 * is kept between calls.
 */
#include "bridge/responders.hpp"

#include <algorithm>
#include <type_traits>
#include <variant>

#include "bridge/json_text.hpp"
#include "bridge/protocol_names.hpp"

namespace zarv::bridge {
namespace {

// The JSON text of an error value, or of its serialisation failure as a message string.
std::string error_json_text(const Rejection& rejection) {
  auto text = to_json_text(rejection.value);
  // The failure message is quoted as a JSON string, so the caller still has JSON to send.
  if (!text) return json_string_literal(text.error().message);
  return std::move(text).value();
}

std::string byte_array_json(const std::vector<std::uint8_t>& bytes) {
  std::string out;
  // A byte takes at most three digits and a comma, and the brackets take two more, so the string
  // need not grow: {7, 255} reserves 10 and yields [7,255], 7 characters.
  out.reserve(bytes.size() * 4 + 2);
  out.push_back('[');
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i != 0) out.push_back(',');
    out += std::to_string(bytes[i]);
  }
  out.push_back(']');
  return out;
}

// Inside the single-quoted literal: backslashes and quotes, and the line breaks that JSON allows
// between tokens but a string literal does not.
bool needs_escape(char c) {
  return c == '\\' || c == '\'' || c == '\n' || c == '\r';
}

}  // namespace

HttpResponse with_ipc_cors_headers(HttpResponse response) {
  response.headers.emplace("Access-Control-Allow-Origin", "*");
  // A page of another origin can read this header only if it is exposed; without that it could not
  // tell "ok" from "error".
  response.headers.emplace("Access-Control-Expose-Headers", std::string(kResponseHeader));
  return response;
}

HttpResponse ipc_text_response(int status, std::string_view text) {
  HttpResponse response;
  response.status = status;
  response.headers.emplace("Content-Type", "text/plain");
  response.body = to_bytes(text);
  return with_ipc_cors_headers(std::move(response));
}

HttpResponse custom_protocol_response(const InvokeResponse& answer) {
  HttpResponse response;
  // A Rejection is sent with 200 too; the outcome is in the response header, not in the status.
  response.status = 200;
  std::visit(
      [&response](const auto& body) {
        using Body = std::decay_t<decltype(body)>;
        if constexpr (std::is_same_v<Body, OkJson>) {
          response.headers.emplace("Content-Type", "application/json");
          response.headers.emplace(std::string(kResponseHeader), "ok");
          response.body = to_bytes(body.text);
        } else if constexpr (std::is_same_v<Body, OkBytes>) {
          response.headers.emplace("Content-Type", "application/octet-stream");
          response.headers.emplace(std::string(kResponseHeader), "ok");
          response.body = body.bytes;
        } else {
          response.headers.emplace("Content-Type", "application/json");
          response.headers.emplace(std::string(kResponseHeader), "error");
          response.body = to_bytes(error_json_text(body));
        }
      },
      answer);
  return with_ipc_cors_headers(std::move(response));
}

// Short or scalar text is returned as it is, to stand as a JavaScript expression, while longer
// objects and arrays are wrapped in JSON.parse. The first character decides, so text with leading
// whitespace counts as unstructured.
std::string script_data(std::string_view json_text) {
  bool structured = json_text.starts_with('{') || json_text.starts_with('[');
  if (json_text.size() <= kJsonParseThreshold || !structured) return std::string(json_text);
  auto escapes =
      static_cast<std::size_t>(std::count_if(json_text.begin(), json_text.end(), needs_escape));
  if (json_text.size() + escapes > kMaxJsonParseLiteral) return std::string(json_text);

  std::string out;
  // Each escape adds one character and the wrapper 12 + 2, so the size is exact: ["it's"] has 8
  // characters and one escape, which gives 23.
  out.reserve(json_text.size() + escapes + 14);
  out += "JSON.parse('";
  for (char c : json_text) {
    // A doubled backslash reaches JSON.parse as a single one, which keeps the JSON's own escapes
    // intact.
    if (needs_escape(c)) out.push_back('\\');
    out.push_back(c == '\n' ? 'n' : c == '\r' ? 'r' : c);
  }
  out += "')";
  return out;
}

std::string callback_script(std::uint32_t id, std::string_view json_text) {
  return "window." + std::string(kBridgeObjectName) + ".runCallback(" + std::to_string(id) + ", " +
         script_data(json_text) + ")";
}

std::string message_port_script(const InvokeResponse& response, std::uint32_t callback,
                                std::uint32_t error) {
  if (const auto* json = std::get_if<OkJson>(&response))
    return callback_script(callback, json->text);
  if (const auto* bytes = std::get_if<OkBytes>(&response)) {
    return callback_script(callback, byte_array_json(bytes->bytes));
  }
  // Errors go to the error id, not the callback id. std::get throws unless a Rejection is what
  // remains after the two checks above.
  return callback_script(error, error_json_text(std::get<Rejection>(response)));
}

std::string console_error_script(std::string_view text) {
  return "console.error(" + json_string_literal(text) + ")";
}

}  // namespace zarv::bridge
