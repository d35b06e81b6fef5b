// Message-port messages: the first line of the input is the posting document's URL, the rest the
// message. Besides the parse, the scripts that answer the message are checked: a failure becomes
// a console.error script, and a payload sent back as a result must reach the page unchanged.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include <boost/json/parse.hpp>
#include "base/url.hpp"

#include "bridge/answers.hpp"
#include "bridge/json_text.hpp"
#include "bridge/port_message.hpp"
#include "bridge/protocol_names.hpp"
#include "fuzz_support.hpp"

namespace {

using namespace zarv::bridge;
namespace json = boost::json;
using zarv::fuzz::is_valid_utf8;

// The text inside JSON.parse('...'), with the literal's escapes undone.
std::string unescape_single_quoted(std::string_view literal) {
  std::string out;
  for (std::size_t i = 0; i < literal.size(); ++i) {
    char c = literal[i];
    if (c == '\\') {
      ZARV_FUZZ_CHECK(i + 1 < literal.size());
      char next = literal[++i];
      out.push_back(next == 'n' ? '\n' : next == 'r' ? '\r' : next);
    } else {
      ZARV_FUZZ_CHECK(c != '\'' && c != '\n' && c != '\r');
      out.push_back(c);
    }
  }
  return out;
}

// The page evaluates callback data as JavaScript; it must stand for exactly this JSON text.
void check_script_data(std::string_view json_text) {
  std::string data = script_data(json_text);
  constexpr std::string_view kOpen = "JSON.parse('", kClose = "')";
  if (data.starts_with(kOpen)) {
    ZARV_FUZZ_CHECK(json_text.size() > kJsonParseThreshold);
    ZARV_FUZZ_CHECK(data.ends_with(kClose));
    std::string_view literal(data);
    literal = literal.substr(kOpen.size(), literal.size() - kOpen.size() - kClose.size());
    ZARV_FUZZ_CHECK(unescape_single_quoted(literal) == json_text);
  } else {
    ZARV_FUZZ_CHECK(data == json_text);
  }
}

void check_console_error(std::string_view message) {
  std::string script = console_error_script(message);
  constexpr std::string_view kOpen = "console.error(", kClose = ")";
  ZARV_FUZZ_CHECK(script.starts_with(kOpen) && script.ends_with(kClose));
  std::string_view literal(script);
  literal = literal.substr(kOpen.size(), literal.size() - kOpen.size() - kClose.size());
  boost::system::error_code ec;
  json::value value = json::parse(literal, ec);
  ZARV_FUZZ_CHECK(!ec && value.is_string() && value.get_string() == message);
}

bool is_token(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
  });
}

bool has_no_control_characters(std::string_view value) {
  return std::none_of(value.begin(), value.end(), [](char c) {
    auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && byte != '\t') || byte == 0x7F;
  });
}

// Equal values, numbers within a few units in the last place: the JSON reader of Boost 1.81 does
// not always round long decimal numbers correctly, so a number may come back one step off.
bool same_json(const json::value& a, const json::value& b) {
  if (a.is_double() || b.is_double()) {
    if (!a.is_number() || !b.is_number()) return false;
    double x = a.to_number<double>(), y = b.to_number<double>();
    // The reader turns some texts (such as 0E1525) into NaN; both sides read the same text.
    if (std::isnan(x) || std::isnan(y)) return std::isnan(x) && std::isnan(y);
    return x == y || std::fabs(x - y) <= 4 * std::numeric_limits<double>::epsilon() *
                                             std::max(std::fabs(x), std::fabs(y));
  }
  if (a.kind() != b.kind()) return a == b;
  if (a.is_array()) {
    const auto &left = a.get_array(), &right = b.get_array();
    return left.size() == right.size() &&
           std::equal(left.begin(), left.end(), right.begin(), same_json);
  }
  if (a.is_object()) {
    const auto &left = a.get_object(), &right = b.get_object();
    if (left.size() != right.size()) return false;
    return std::all_of(left.begin(), left.end(), [&right](const json::key_value_pair& member) {
      const auto* other = right.if_contains(member.key());
      return other && same_json(member.value(), *other);
    });
  }
  return a == b;
}

std::uint64_t as_u64(const json::value& value) {
  return value.is_uint64() ? value.get_uint64() : static_cast<std::uint64_t>(value.get_int64());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto parts = zarv::fuzz::split_lines(zarv::fuzz::as_text(data, size), 2);
  std::string_view document_url = parts[0], message = parts[1];

  auto parsed = parse_port_message(message, document_url);
  if (!parsed) {
    ZARV_FUZZ_CHECK(!parsed.error().message.empty());
    ZARV_FUZZ_CHECK(is_valid_utf8(parsed.error().message));
    check_console_error(parsed.error().message);
    return 0;
  }

  // A message that parses is a JSON object with every required field of its type.
  const InvokeRequest& r = parsed.value();
  json::value reference = zarv::bridge::parse_json(message).value();
  const json::object& object = reference.as_object();
  ZARV_FUZZ_CHECK(object.at("cmd").as_string() == r.cmd);
  ZARV_FUZZ_CHECK(object.at(kInvokeKeyField).as_string() == r.invoke_key);
  ZARV_FUZZ_CHECK(as_u64(object.at("callback")) == r.callback);
  ZARV_FUZZ_CHECK(as_u64(object.at("error")) == r.error);
  const auto* payload = std::get_if<json::value>(&r.body);
  ZARV_FUZZ_CHECK(payload && same_json(*payload, object.at("payload")));

  std::size_t option_headers = 0;
  if (const auto* options = object.if_contains("options"); options && options->is_object()) {
    if (const auto* fields = options->as_object().if_contains("headers");
        fields && fields->is_object()) {
      option_headers = fields->as_object().size();
    }
  }
  ZARV_FUZZ_CHECK(r.headers.size() == option_headers);
  for (const auto& [name, value] : r.headers) {
    ZARV_FUZZ_CHECK(is_token(name));
    ZARV_FUZZ_CHECK(has_no_control_characters(value));
  }

  if (auto url = zarv::base::parse_absolute_url(document_url)) {
    ZARV_FUZZ_CHECK(r.url.buffer() == url->buffer());
  } else {
    ZARV_FUZZ_CHECK(r.url.empty());
  }

  // The answers this request can get: its payload echoed as a result, and a refusal naming cmd.
  if (auto text = to_json_text(*payload)) {
    ZARV_FUZZ_CHECK(same_json(zarv::bridge::parse_json(text.value()).value(), *payload));
    check_script_data(text.value());
  }
  std::string refusal = message_port_script(
      Rejection{json::string("Command " + r.cmd + " not allowed by ACL")}, r.callback, r.error);
  ZARV_FUZZ_CHECK(refusal.starts_with("window." + std::string(kBridgeObjectName) + ".runCallback(" +
                                      std::to_string(r.error) + ", \""));
  ZARV_FUZZ_CHECK(is_valid_utf8(refusal));
  return 0;
}
