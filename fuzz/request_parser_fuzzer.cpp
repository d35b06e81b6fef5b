// Custom-protocol requests: the input reads as a request, "METHOD\nURI\nName: value\n...\n\nbody",
// so the seeds stay readable and every part of the request is mutated.
#include <algorithm>
#include <string>

#include <boost/json/parse.hpp>

#include "bridge/http_message.hpp"
#include "bridge/json_text.hpp"
#include "bridge/media_type.hpp"
#include "bridge/protocol_names.hpp"
#include "bridge/request_parser.hpp"
#include "fuzz_support.hpp"

namespace {

using namespace zarv::bridge;
using zarv::fuzz::is_valid_utf8;

HttpRequest read_request(std::string_view input) {
  HttpRequest request;
  auto head = zarv::fuzz::split_lines(input, 3);
  // Input with fewer than three lines still gives three parts, the lacking ones empty, so these
  // indexes hold for empty input too.
  request.method = head[0];
  request.uri = head[1];
  std::string_view rest = head[2];
  while (!rest.empty()) {
    auto newline = rest.find('\n');
    std::string_view line = rest.substr(0, newline);
    rest = newline == std::string_view::npos ? std::string_view() : rest.substr(newline + 1);
    // By now rest already starts after the blank line, so what is left is the body, newlines
    // included. Without a blank line the loop uses up the input and the body is empty.
    if (line.empty()) break;
    auto colon = line.find(':');
    std::string_view name = line.substr(0, colon);
    std::string_view value = colon == std::string_view::npos ? "" : line.substr(colon + 1);
    // Only leading blanks go; trailing ones stay in the value and reach the parser.
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
      value.remove_prefix(1);
    request.headers.emplace(std::string(name), std::string(value));
  }
  request.body = to_bytes(rest);
  return request;
}

// An unsigned 32-bit decimal number, judged without converting it.
bool is_u32_decimal(std::string_view text) {
  // One plus sign may lead: "+7" passes, while "+" alone is empty after this and "++7" fails the
  // digit test.
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty() ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return false;
  }
  while (text.size() > 1 && text.front() == '0') text.remove_prefix(1);
  // With leading zeros gone, ten-digit texts compare as strings in numeric order: "4294967295"
  // passes and "4294967296" does not.
  return text.size() < 10 || (text.size() == 10 && text <= "4294967295");
}

// Works back from the parsed number to the header text: for "+007" the sign and zeros are dropped
// and "7" must equal the printed number. The presence test comes first, as the later lines
// dereference the value.
void check_id(const HttpHeaders& headers, std::string_view name, std::uint32_t parsed) {
  auto value = find_header(headers, name);
  ZARV_FUZZ_CHECK(value && is_visible(*value) && is_u32_decimal(*value));
  ZARV_FUZZ_CHECK(parse_decimal_u32(*value) == parsed);
  std::string_view digits = value->starts_with('+') ? value->substr(1) : *value;
  while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
  ZARV_FUZZ_CHECK(std::to_string(parsed) == digits);
}

// Looser than a real token: it refuses capitals, slashes, blanks, control characters and non-ASCII
// bytes, but lets other punctuation through.
bool is_lower_token(std::string_view text) {
  return !text.empty() && std::none_of(text.begin(), text.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || c == '/' || static_cast<unsigned char>(c) <= 0x20 ||
           static_cast<unsigned char>(c) >= 0x7F;
  });
}

void check_media_type(std::string_view text) {
  auto essence = media_type_essence(text);
  if (!essence) return;
  auto slash = essence->find('/');
  ZARV_FUZZ_CHECK(slash != std::string::npos);
  ZARV_FUZZ_CHECK(is_lower_token(std::string_view(*essence).substr(0, slash)));
  // A second slash would fail here, since the token test refuses it.
  ZARV_FUZZ_CHECK(is_lower_token(std::string_view(*essence).substr(slash + 1)));
  // Reducing an essence again must change nothing.
  ZARV_FUZZ_CHECK(media_type_essence(*essence) == essence);
}

bool is_known_failure(std::string_view message, const std::vector<std::uint8_t>& body) {
  static constexpr std::string_view kExact[] = {
      "unknown content type",
      "missing Zarv-Invoke-Key header",
      "Zarv invoke key header value must be a string",
      "missing Origin header",
      "Origin header value must be a string",
      "Origin header is not a valid URL",
      "missing Zarv-Callback header",
      "Zarv callback header value must be a string",
      "Zarv callback header value must be a numeric string",
      "missing Zarv-Error header",
      "Zarv error header value must be a string",
      "Zarv error header value must be a numeric string",
  };
  if (std::find(std::begin(kExact), std::end(kExact), message) != std::end(kExact)) return true;
  if (message.starts_with("content type ") && message.ends_with(" is not implemented")) return true;
  // What remains is the JSON reader's own message for a body that is not JSON (read with the
  // same limits as the parser).
  auto read = zarv::bridge::parse_json(
      std::string_view(reinterpret_cast<const char*>(body.data()), body.size()));
  // Reading the same bytes again must fail with the very same message; a body that reads as JSON
  // cannot account for the failure.
  return !read && read.error().message == message;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  HttpRequest request = read_request(zarv::fuzz::as_text(data, size));
  // The parser is handed the request by move, so the checks after it compare against this copy.
  const HttpRequest original = request;

  std::string cmd = command_from_uri(request.uri);
  ZARV_FUZZ_CHECK(is_valid_utf8(cmd));
  if (auto content_type = find_header(request.headers, "Content-Type")) {
    check_media_type(*content_type);
  }

  auto parsed = parse_invoke_request(std::move(request));
  if (!parsed) {
    // The failure text is the plain-text body of the answer.
    ZARV_FUZZ_CHECK(is_known_failure(parsed.error().message, original.body));
    ZARV_FUZZ_CHECK(is_valid_utf8(parsed.error().message));
    return 0;
  }

  const InvokeRequest& r = parsed.value();
  const HttpHeaders& headers = original.headers;
  ZARV_FUZZ_CHECK(r.cmd == cmd);
  // A missing header compares unequal to any string, so this also demands that the header was
  // there.
  ZARV_FUZZ_CHECK(r.invoke_key == find_header(headers, kInvokeKeyHeader));
  ZARV_FUZZ_CHECK(is_visible(r.invoke_key));
  ZARV_FUZZ_CHECK(!r.url.empty() && r.url.has_scheme());
  // The origin must survive parsing byte for byte, without normalising.
  ZARV_FUZZ_CHECK(r.url.buffer() == find_header(headers, "Origin"));
  check_id(headers, kCallbackHeader, r.callback);
  check_id(headers, kErrorHeader, r.error);
  ZARV_FUZZ_CHECK(r.headers.size() == headers.size());

  auto content_type = find_header(headers, "Content-Type");
  // A content type that is absent or not visible counts as raw. A visible one without an essence
  // does not, and so fails the JSON check below.
  bool raw = !content_type || !is_visible(*content_type) ||
             media_type_essence(*content_type) == "application/octet-stream";
  if (raw) {
    const auto* bytes = std::get_if<std::vector<std::uint8_t>>(&r.body);
    ZARV_FUZZ_CHECK(bytes && *bytes == original.body);
  } else {
    ZARV_FUZZ_CHECK(media_type_essence(*content_type) == "application/json");
    const auto* json = std::get_if<boost::json::value>(&r.body);
    ZARV_FUZZ_CHECK(json != nullptr);
    // An empty body stands for an empty JSON object.
    ZARV_FUZZ_CHECK(!original.body.empty() || *json == boost::json::object());
  }
  return 0;
}
