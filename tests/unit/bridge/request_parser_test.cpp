#include "bridge/request_parser.hpp"

#include <gtest/gtest.h>

#include <boost/json/parse.hpp>

#include "bridge/json_text.hpp"
#include "bridge/media_type.hpp"

namespace zarv::bridge {
namespace {

constexpr const char* kUri = "ipc://localhost/plugin%3Awindow%7Cset_title";

// A well-formed request; each test removes or replaces what it is about.
HttpRequest request(const std::vector<std::pair<std::string, std::string>>& changes = {},
                    const std::string& body = "{\"title\":\"x\"}") {
  HttpRequest r;
  r.method = "POST";
  r.uri = kUri;
  r.headers = {{"Content-Type", "application/json"},
               {"Zarv-Invoke-Key", "0123456789abcdefghij"},
               {"Origin", "https://terminal.halvex.io"},
               {"Zarv-Callback", "12"},
               {"Zarv-Error", "13"},
               {"X-Own", "kept"}};
  for (auto& [name, value] : changes) {
    r.headers.erase(name);
    if (value != "<absent>") r.headers.emplace(name, value);
  }
  r.body = to_bytes(body);
  return r;
}

TEST(RequestParser, ReadsAWellFormedRequest) {
  auto parsed = parse_invoke_request(request());
  ASSERT_TRUE(parsed.ok()) << parsed.error().message;
  const InvokeRequest& r = parsed.value();
  EXPECT_EQ(r.cmd, "plugin:window|set_title");
  EXPECT_EQ(r.callback, 12u);
  EXPECT_EQ(r.error, 13u);
  EXPECT_EQ(r.url.buffer(), "https://terminal.halvex.io");
  EXPECT_EQ(r.invoke_key, "0123456789abcdefghij");
  ASSERT_TRUE(std::holds_alternative<boost::json::value>(r.body));
  EXPECT_EQ(std::get<boost::json::value>(r.body), boost::json::parse("{\"title\":\"x\"}"));
  EXPECT_EQ(find_header(r.headers, "x-own"), "kept");
  EXPECT_EQ(r.headers.size(), 6u);
}

TEST(RequestParser, StopsAtTheFirstFailureInHeaderOrder) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> changes;
    const char* message;
  } cases[] = {
      {{{"Content-Type", "not a media type"}}, "unknown content type"},
      {{{"Content-Type", "application/"}}, "unknown content type"},
      {{{"Content-Type", "text/plain"}}, "content type text/plain is not implemented"},
      {{{"Content-Type", "Text/Plain; charset=UTF-8"}},
       "content type text/plain is not implemented"},
      {{{"Zarv-Invoke-Key", "<absent>"}}, "missing Zarv-Invoke-Key header"},
      {{{"Zarv-Invoke-Key", "key\x7f"}}, "Zarv invoke key header value must be a string"},
      {{{"Zarv-Invoke-Key", "schl\xc3\xbcssel"}}, "Zarv invoke key header value must be a string"},
      {{{"Origin", "<absent>"}}, "missing Origin header"},
      {{{"Origin", "https://a\x01"}}, "Origin header value must be a string"},
      {{{"Origin", "null"}}, "Origin header is not a valid URL"},
      {{{"Origin", "/relative"}}, "Origin header is not a valid URL"},
      {{{"Origin", "https://terminal.halvex.io:443evil"}}, "Origin header is not a valid URL"},
      {{{"Zarv-Callback", "<absent>"}}, "missing Zarv-Callback header"},
      {{{"Zarv-Callback", "1\n"}}, "Zarv callback header value must be a string"},
      {{{"Zarv-Callback", "-1"}}, "Zarv callback header value must be a numeric string"},
      {{{"Zarv-Callback", ""}}, "Zarv callback header value must be a numeric string"},
      {{{"Zarv-Callback", "4294967296"}}, "Zarv callback header value must be a numeric string"},
      {{{"Zarv-Callback", "+"}}, "Zarv callback header value must be a numeric string"},
      {{{"Zarv-Callback", "++1"}}, "Zarv callback header value must be a numeric string"},
      {{{"Zarv-Callback", "1.5"}}, "Zarv callback header value must be a numeric string"},
      {{{"Zarv-Callback", " 12"}}, "Zarv callback header value must be a numeric string"},
      {{{"Zarv-Callback", "0x10"}}, "Zarv callback header value must be a numeric string"},
      {{{"Zarv-Error", "<absent>"}}, "missing Zarv-Error header"},
      {{{"Zarv-Error", "\x80"}}, "Zarv error header value must be a string"},
      {{{"Zarv-Error", "-1"}}, "Zarv error header value must be a numeric string"},
      {{{"Zarv-Error", "4294967296"}}, "Zarv error header value must be a numeric string"},
      // earlier checks win over later ones
      {{{"Zarv-Invoke-Key", "<absent>"}, {"Zarv-Callback", "<absent>"}},
       "missing Zarv-Invoke-Key header"},
      {{{"Zarv-Invoke-Key", "<absent>"}, {"Origin", "<absent>"}}, "missing Zarv-Invoke-Key header"},
      {{{"Origin", "<absent>"}, {"Zarv-Callback", "-1"}}, "missing Origin header"},
      {{{"Zarv-Callback", "x"}, {"Zarv-Error", "<absent>"}},
       "Zarv callback header value must be a numeric string"},
      {{{"Content-Type", "bogus"}, {"Zarv-Invoke-Key", "<absent>"}}, "unknown content type"},
      {{{"Content-Type", "text/plain"}, {"Zarv-Error", "<absent>"}}, "missing Zarv-Error header"},
  };
  for (const auto& c : cases) {
    auto parsed = parse_invoke_request(request(c.changes));
    ASSERT_FALSE(parsed.ok()) << c.message;
    EXPECT_EQ(parsed.error().message, c.message);
  }
}

TEST(RequestParser, AcceptsUnsigned32BitDecimalCallbackIds) {
  struct Case {
    const char* text;
    std::uint32_t id;
  } cases[] = {{"+12", 12}, {"0", 0}, {"007", 7}, {"4294967295", 4294967295u}};
  for (const auto& c : cases) {
    auto parsed =
        parse_invoke_request(request({{"Zarv-Callback", c.text}, {"Zarv-Error", c.text}}));
    ASSERT_TRUE(parsed.ok()) << c.text << ": " << parsed.error().message;
    EXPECT_EQ(parsed.value().callback, c.id);
    EXPECT_EQ(parsed.value().error, c.id);
  }
}

TEST(RequestParser, ReadsTheBodyByItsMediaType) {
  auto raw = [](const Result<InvokeRequest>& parsed) {
    return std::get<std::vector<std::uint8_t>>(parsed.value().body);
  };
  auto json = [](const Result<InvokeRequest>& parsed) {
    return std::get<boost::json::value>(parsed.value().body);
  };

  // No Content-Type, or one with bytes that are not visible: raw bytes.
  auto untyped = parse_invoke_request(request({{"Content-Type", "<absent>"}}, "{\"a\":1}"));
  ASSERT_TRUE(untyped.ok()) << untyped.error().message;
  EXPECT_EQ(raw(untyped), to_bytes("{\"a\":1}"));
  auto invisible =
      parse_invoke_request(request({{"Content-Type", "application/json\x01"}}, "\x01\x02"));
  ASSERT_TRUE(invisible.ok()) << invisible.error().message;
  EXPECT_EQ(raw(invisible), to_bytes("\x01\x02"));
  auto octets = parse_invoke_request(request({{"Content-Type", "application/octet-stream"}}, ""));
  ASSERT_TRUE(octets.ok());
  EXPECT_TRUE(raw(octets).empty());

  auto empty = parse_invoke_request(request({}, ""));
  ASSERT_TRUE(empty.ok());
  EXPECT_EQ(json(empty), boost::json::object());
  auto with_charset = parse_invoke_request(
      request({{"Content-Type", "Application/JSON; charset=\"utf-8\""}}, "[1,null]"));
  ASSERT_TRUE(with_charset.ok()) << with_charset.error().message;
  EXPECT_EQ(json(with_charset), boost::json::parse("[1,null]"));
  auto null_body = parse_invoke_request(request({}, "null"));
  ASSERT_TRUE(null_body.ok());
  EXPECT_TRUE(json(null_body).is_null());

  for (const char* bad : {"{", "[1,}", "1 2", "{'a':1}"}) {
    boost::system::error_code expected;
    (void)boost::json::parse(bad, expected);
    auto parsed = parse_invoke_request(request({}, bad));
    ASSERT_FALSE(parsed.ok()) << bad;
    EXPECT_EQ(parsed.error().message, expected.message()) << bad;
  }
}

// Arrays or objects nested `depth` deep around a number.
std::string nested(std::size_t depth, bool objects = false) {
  std::string text;
  for (std::size_t i = 0; i < depth; ++i) text += objects ? "{\"a\":" : "[";
  text += "1";
  for (std::size_t i = 0; i < depth; ++i) text += objects ? "}" : "]";
  return text;
}

TEST(RequestParser, ParsesDeeplyNestedBodiesUpToTheDepthLimit) {
  struct Case {
    std::size_t depth;
    bool objects;
    bool parses;
  } cases[] = {
      {33, false, true},
      {512, false, true},
      {512, true, true},
      {kMaxJsonDepth, false, true},
      {kMaxJsonDepth + 1, false, false},
      {100000, false, false},
      {100000, true, false},
  };
  for (const auto& c : cases) {
    std::string body = nested(c.depth, c.objects);
    auto parsed = parse_invoke_request(request({}, body));
    if (c.parses) {
      ASSERT_TRUE(parsed.ok()) << c.depth << ": " << parsed.error().message;
      EXPECT_EQ(std::get<boost::json::value>(parsed.value().body),
                boost::json::parse(body, {}, {.max_depth = c.depth}));
    } else {
      ASSERT_FALSE(parsed.ok()) << c.depth;
      EXPECT_EQ(parsed.error().message, "too deep") << c.depth;
    }
  }
  // Nesting that is never closed fails the same way.
  auto unclosed = parse_invoke_request(request({}, std::string(100000, '[')));
  ASSERT_FALSE(unclosed.ok());
  EXPECT_EQ(unclosed.error().message, "too deep");
}

TEST(RequestParser, TakesTheCommandFromTheDecodedPath) {
  struct Case {
    const char* uri;
    const char* cmd;
  } cases[] = {
      {"ipc://localhost/plugin%3Awindow%7Cset_title", "plugin:window|set_title"},
      {"ipc://localhost/plugin:window|set_title", "plugin:window|set_title"},
      {"ipc://localhost/greet?x=1#y", "greet"},
      {"ipc://localhost/a%2Fb", "a/b"},
      {"ipc://localhost/a%20b%", "a b%"},
      {"ipc://localhost/%e6%97%a5", "\xe6\x97\xa5"},
      {"ipc://localhost/bad%FFbyte",
       "bad\xef\xbf\xbd"
       "byte"},
      {"ipc://localhost/", ""},
      {"ipc://localhost", ""},
      {"ipc://localhost//x", "/x"},
      {"ipc://localhost?x/y", ""},
      {"ipc://localhost#x/y", ""},
      {"ipc://127.0.0.1:8000/greet", "greet"},
      // Not the plain form, so read by the URI parser, or by the delimiters when that fails.
      {"ipc:x://y/z", "x://y/z"},
      {"ipc://user@localhost/greet", "greet"},
      {"ipc://[::1]/greet", "greet"},
      {"ipc://local host/greet", "greet"},
      {"ipc:greet", "greet"},
      {"ipc:///greet", "greet"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(command_from_uri(c.uri), c.cmd) << c.uri;
  }
}

TEST(MediaType, ReadsTypeSubtypeAndParameters) {
  struct Case {
    const char* text;
    const char* essence;  // null when it is no media type
  } cases[] = {
      {"application/json", "application/json"},
      {"APPLICATION/Json", "application/json"},
      {"  text/plain ", "text/plain"},
      {"text/plain;charset=utf-8", "text/plain"},
      {"text/plain ; charset=utf-8 ; q=\"a;b\\\"c\"", "text/plain"},
      {"text/plain;", "text/plain"},
      {"application/vnd.x+json", "application/vnd.x+json"},
      {"", nullptr},
      {"json", nullptr},
      {"/json", nullptr},
      {"text/", nullptr},
      {"text/plain charset", nullptr},
      {"text/plain;charset", nullptr},
      {"text/plain;charset=", nullptr},
      {"text/plain;charset=\"open", nullptr},
      {"te xt/plain", nullptr},
      {"text/pl@in", nullptr},
  };
  for (const auto& c : cases) {
    auto essence = media_type_essence(c.text);
    if (c.essence) {
      ASSERT_TRUE(essence.has_value()) << c.text;
      EXPECT_EQ(*essence, c.essence);
    } else {
      EXPECT_FALSE(essence.has_value()) << c.text;
    }
  }
}

}  // namespace
}  // namespace zarv::bridge
