#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "bridge/http_message.hpp"
#include "bridge/invoke.hpp"

namespace zarv::bridge {

// Adds what every "ipc" scheme response carries: Access-Control-Allow-Origin "*" and
// Access-Control-Expose-Headers naming the response-status header.
HttpResponse with_ipc_cors_headers(HttpResponse response);

// A plain-text answer of the "ipc" scheme itself (preflight aside), with the cross-origin headers.
HttpResponse ipc_text_response(int status, std::string_view text);

// The answer to a request over the "ipc" scheme: status 200, Content-Type by the body, the
// response-status header "ok" or "error", and the cross-origin headers.
HttpResponse custom_protocol_response(const InvokeResponse& response);

// JavaScript source for a value given as JSON text. Long objects and arrays are handed to
// JSON.parse as a string, which the page reads much faster than a literal of the same size.
inline constexpr std::size_t kJsonParseThreshold = 10240;
inline constexpr std::size_t kMaxJsonParseLiteral = 1073741821;
std::string script_data(std::string_view json_text);

// window.<bridge>.runCallback(id, data).
std::string callback_script(std::uint32_t id, std::string_view json_text);

// The script that answers a request over the message port: the result callback for ok answers,
// the error callback for errors.
std::string message_port_script(const InvokeResponse& response, std::uint32_t callback,
                                std::uint32_t error);

// console.error with the text as a JSON string: how a message that cannot be read is reported.
std::string console_error_script(std::string_view text);

// What a message-port message gets back, in the form the page's side reads without a script of
// its own: the callback to run with a value, or the text for console.error.
struct PortAnswer {
  enum class Kind : char {
    Json = 'j',          // run callback `id` with the value of `text` as JSON
    Expression = 'e',    // run callback `id` with the value of `text` as a JavaScript expression
    ConsoleError = 'c',  // console.error(text)
  };
  Kind kind = Kind::Json;
  std::uint32_t id = 0;
  std::string text;

  bool operator==(const PortAnswer&) const = default;
};

// The answer to a request over the message port. Its value is the one the page would get from
// message_port_script: JSON text, except where a literal in a script would mean something else
// (an object key "__proto__", which a literal takes for the prototype and JSON.parse does not).
PortAnswer port_answer(const InvokeResponse& response, std::uint32_t callback, std::uint32_t error);

// The script that has the same effect, for a web view that can only be given scripts.
std::string port_answer_script(const PortAnswer& answer);

}  // namespace zarv::bridge
