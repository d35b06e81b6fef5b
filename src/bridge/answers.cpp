#include "bridge/answers.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <variant>

#include "bridge/json_text.hpp"
#include "bridge/protocol_names.hpp"

namespace zarv::bridge {
namespace {

// The JSON text of an error value, or of its serialisation failure as a message string.
std::string error_json_text(const Rejection& rejection) {
  auto text = to_json_text(rejection.value);
  if (!text) return json_string_literal(text.error().message);
  return std::move(text).value();
}

std::string byte_array_json(const std::vector<std::uint8_t>& bytes) {
  std::string out;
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

// Nonzero when a byte of the word equals b.
std::uint64_t has_byte(std::uint64_t word, unsigned char b) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
  std::uint64_t x = word ^ (kOnes * b);
  return (x - kOnes) & ~x & kHighBits;
}

// The first character from `c` on that needs an escape, or `end`; skips eight bytes at a time.
const char* next_escape(const char* c, const char* end) {
  for (; end - c >= 8; c += 8) {
    std::uint64_t word;
    std::memcpy(&word, c, sizeof word);
    if (has_byte(word, '\\') | has_byte(word, '\'') | has_byte(word, '\n') | has_byte(word, '\r')) {
      break;
    }
  }
  while (c != end && !needs_escape(*c)) ++c;
  return c;
}

bool is_structured(std::string_view json_text) {
  return json_text.starts_with('{') || json_text.starts_with('[');
}

// Whether a script hands the JSON text to JSON.parse as a string rather than writing it as a
// literal: a long object or array whose literal stays within the engine's string length.
bool read_by_json_parse(std::string_view json_text) {
  if (json_text.size() <= kJsonParseThreshold || !is_structured(json_text)) return false;
  // Each character gains at most one backslash, so the count is needed only near the limit.
  if (json_text.size() * 2 <= kMaxJsonParseLiteral) return true;
  auto escapes =
      static_cast<std::size_t>(std::count_if(json_text.begin(), json_text.end(), needs_escape));
  return json_text.size() + escapes <= kMaxJsonParseLiteral;
}

// Whether JSON text may have an object key that a literal reads as the prototype: "__proto__",
// written as it is or with escapes, in an object.
bool may_name_the_prototype(std::string_view json_text) {
  return json_text.find('{') != std::string_view::npos &&
         (json_text.find("__proto__") != std::string_view::npos ||
          json_text.find("\\u") != std::string_view::npos);
}

// Appends the JavaScript source for the JSON text: the text itself, or for a long object or array
// a JSON.parse call on it as a single-quoted literal. Runs without a character to escape are
// copied whole, since answers of megabytes go through here.
void append_script_data(std::string& out, std::string_view json_text) {
  if (!read_by_json_parse(json_text)) {
    out += json_text;
    return;
  }

  out.reserve(out.size() + json_text.size() + 16);
  out += "JSON.parse('";
  const char* run = json_text.data();
  const char* end = run + json_text.size();
  for (const char* c = next_escape(run, end); c != end; c = next_escape(c + 1, end)) {
    out.append(run, c);
    out.push_back('\\');
    out.push_back(*c == '\n' ? 'n' : *c == '\r' ? 'r' : *c);
    run = c + 1;
  }
  out.append(run, end);
  out += "')";
}

// "window.<bridge>.runCallback(<id>, ", which the value and ")" complete.
std::string run_callback_start(std::uint32_t id) {
  std::string out = "window.";
  out += kBridgeObjectName;
  out += ".runCallback(";
  out += std::to_string(id);
  out += ", ";
  return out;
}

}  // namespace

HttpResponse with_ipc_cors_headers(HttpResponse response) {
  response.headers.emplace("Access-Control-Allow-Origin", "*");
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

std::string script_data(std::string_view json_text) {
  std::string out;
  append_script_data(out, json_text);
  return out;
}

std::string callback_script(std::uint32_t id, std::string_view json_text) {
  std::string out = run_callback_start(id);
  append_script_data(out, json_text);
  out += ')';
  return out;
}

std::string message_port_script(const InvokeResponse& response, std::uint32_t callback,
                                std::uint32_t error) {
  return port_answer_script(port_answer(response, callback, error));
}

std::string console_error_script(std::string_view text) {
  return "console.error(" + json_string_literal(text) + ")";
}

PortAnswer port_answer(const InvokeResponse& response, std::uint32_t callback,
                       std::uint32_t error) {
  PortAnswer answer;
  if (const auto* json = std::get_if<OkJson>(&response)) {
    answer.id = callback;
    answer.text = json->text;
  } else if (const auto* bytes = std::get_if<OkBytes>(&response)) {
    answer.id = callback;
    answer.text = byte_array_json(bytes->bytes);
  } else {
    answer.id = error;
    answer.text = error_json_text(std::get<Rejection>(response));
  }
  if (!read_by_json_parse(answer.text) && may_name_the_prototype(answer.text)) {
    answer.kind = PortAnswer::Kind::Expression;
  }
  return answer;
}

std::string port_answer_script(const PortAnswer& answer) {
  switch (answer.kind) {
    case PortAnswer::Kind::Json:
      return callback_script(answer.id, answer.text);
    case PortAnswer::Kind::Expression: {
      std::string out = run_callback_start(answer.id);
      out += answer.text;
      out += ')';
      return out;
    }
    case PortAnswer::Kind::ConsoleError:
      return console_error_script(answer.text);
  }
  return {};
}

}  // namespace zarv::bridge
