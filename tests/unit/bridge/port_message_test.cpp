#include "bridge/port_message.hpp"

#include <gtest/gtest.h>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include "bridge/json_text.hpp"

namespace zarv::bridge {
namespace {

constexpr const char* kDocument = "https://terminal.halvex.io/app?x=1";

TEST(PortMessage, ReadsAMessageIntoARequest) {
  auto parsed = parse_port_message(
      R"({"cmd":"plugin:channel|fetch","callback":1,"error":4294967295,
          "options":{"headers":{"Zarv-Channel-Id":"7","X-Other":"a b"},"customProtocolIpcBlocked":true},
          "payload":null,"invokeKey":"the-key"})",
      kDocument);
  ASSERT_TRUE(parsed.ok()) << parsed.error().message;
  const InvokeRequest& r = parsed.value();
  EXPECT_EQ(r.cmd, "plugin:channel|fetch");
  EXPECT_EQ(r.callback, 1u);
  EXPECT_EQ(r.error, 4294967295u);
  EXPECT_EQ(r.url.buffer(), kDocument);
  EXPECT_TRUE(std::get<boost::json::value>(r.body).is_null());
  EXPECT_EQ(find_header(r.headers, "zarv-channel-id"), "7");
  EXPECT_EQ(find_header(r.headers, "X-Other"), "a b");
  EXPECT_EQ(r.invoke_key, "the-key");
}

TEST(PortMessage, OptionsAndTheirHeadersAreOptional) {
  for (const char* options :
       {"", R"("options":{},)", R"("options":null,)",
        R"("options":{"customProtocolIpcBlocked":false},)", R"("options":{"headers":{}},)"}) {
    std::string message = std::string(R"({"cmd":"greet","callback":1,"error":2,)") + options +
                          R"("payload":{"a":[1,2]},"invokeKey":"k"})";
    auto parsed = parse_port_message(message, kDocument);
    ASSERT_TRUE(parsed.ok()) << message << ": " << parsed.error().message;
    EXPECT_TRUE(parsed.value().headers.empty());
    EXPECT_EQ(std::get<boost::json::value>(parsed.value().body),
              boost::json::parse(R"({"a":[1,2]})"));
  }
}

TEST(PortMessage, ReportsWhatIsWrongWithAMessage) {
  const std::string tail = R"("payload":{},"invokeKey":"k"})";
  struct Case {
    std::string message;
    std::string failure;
  } cases[] = {
      {"{", "incomplete JSON"},
      {"[1]", "an invoke message must be a JSON object"},
      {R"({"callback":1,"error":2,)" + tail, "missing field `cmd`"},
      {R"({"cmd":3,"callback":1,"error":2,)" + tail, "field `cmd` must be a string"},
      {R"({"cmd":"c","error":2,)" + tail, "missing field `callback`"},
      {R"({"cmd":"c","callback":-1,"error":2,)" + tail,
       "field `callback` must be an unsigned 32-bit number"},
      {R"({"cmd":"c","callback":4294967296,"error":2,)" + tail,
       "field `callback` must be an unsigned 32-bit number"},
      {R"({"cmd":"c","callback":1.5,"error":2,)" + tail,
       "field `callback` must be an unsigned 32-bit number"},
      {R"({"cmd":"c","callback":"1","error":2,)" + tail,
       "field `callback` must be an unsigned 32-bit number"},
      {R"({"cmd":"c","callback":1,)" + tail, "missing field `error`"},
      {R"({"cmd":"c","callback":1,"error":2,"invokeKey":"k"})", "missing field `payload`"},
      {R"({"cmd":"c","callback":1,"error":2,"payload":{}})", "missing field `invokeKey`"},
      {R"({"cmd":"c","callback":1,"error":2,"payload":{},"invokeKey":5})",
       "field `invokeKey` must be a string"},
      {R"({"cmd":"c","callback":1,"error":2,"options":[],)" + tail,
       "field `options` must be an object"},
      {R"({"cmd":"c","callback":1,"error":2,"options":{"customProtocolIpcBlocked":1},)" + tail,
       "field `customProtocolIpcBlocked` must be a boolean"},
      {R"({"cmd":"c","callback":1,"error":2,"options":{"headers":"x"},)" + tail,
       "field `headers` must be an object"},
      {R"({"cmd":"c","callback":1,"error":2,"options":{"headers":{"X-A":1}},)" + tail,
       "header `X-A` must have a string value"},
      {R"({"cmd":"c","callback":1,"error":2,"options":{"headers":{"bad name":"v"}},)" + tail,
       "invalid header `bad name` `v`"},
      {R"({"cmd":"c","callback":1,"error":2,"options":{"headers":{"":"v"}},)" + tail,
       "invalid header `` `v`"},
      {R"({"cmd":"c","callback":1,"error":2,"options":{"headers":{"X-A":"a\nb"}},)" + tail,
       "invalid header `X-A` `a\nb`"},
      {R"({"cmd":"c","callback":1,"error":2,"options":{"headers":{"X-A":"a\u007fb"}},)" + tail,
       "invalid header `X-A` `a\x7f"
       "b`"},
  };
  for (const auto& c : cases) {
    auto parsed = parse_port_message(c.message, kDocument);
    ASSERT_FALSE(parsed.ok()) << c.message;
    EXPECT_EQ(parsed.error().message, c.failure) << c.message;
  }
}

TEST(PortMessage, ThePayloadOutlivesTheParseAtEverySize) {
  // Small messages are parsed into a buffer of the parse's own, larger ones onto the heap; the
  // payload must come out whole and on the heap either way, also when a small message's parse
  // outgrows its buffer.
  // A text of `length` bytes and `count` numbers: the third message is under 2 KB of text, but
  // its 900 parsed numbers take more than the buffer's 8 KB.
  struct Case {
    std::size_t length;
    std::size_t count;
  };
  for (Case c : {Case{0, 0}, Case{40, 2}, Case{100, 900}, Case{5000, 250}, Case{100000, 5000}}) {
    boost::json::object payload;
    payload["text"] = std::string(c.length, 'x');
    payload["items"] = boost::json::array(c.count, 0);
    std::string message = R"({"cmd":"c","callback":1,"error":2,"invokeKey":"k","payload":)" +
                          boost::json::serialize(payload) + "}";
    auto parsed = parse_port_message(message, kDocument);
    ASSERT_TRUE(parsed.ok()) << c.length << ": " << parsed.error().message;
    const auto& body = std::get<boost::json::value>(parsed.value().body);
    EXPECT_EQ(body, boost::json::value(payload)) << c.length;
    EXPECT_EQ(body.storage().get(), boost::json::storage_ptr().get()) << c.length;
  }
}

TEST(PortMessage, ANestedPayloadParsesUpToTheDepthLimit) {
  // The message object is one level, so its payload may nest one less.
  auto message = [](std::size_t depth) {
    return R"({"cmd":"c","callback":1,"error":2,"invokeKey":"k","payload":)" +
           std::string(depth, '[') + std::string(depth, ']') + "}";
  };
  for (std::size_t depth : {std::size_t{512}, kMaxJsonDepth - 1}) {
    auto parsed = parse_port_message(message(depth), kDocument);
    ASSERT_TRUE(parsed.ok()) << depth << ": " << parsed.error().message;
    const boost::json::value* level = &std::get<boost::json::value>(parsed.value().body);
    std::size_t levels = 0;
    for (; level->is_array() && !level->get_array().empty(); ++levels) {
      level = &level->get_array()[0];
    }
    EXPECT_EQ(levels + 1, depth);
  }
  for (std::size_t depth : {kMaxJsonDepth, std::size_t{100000}}) {
    auto parsed = parse_port_message(message(depth), kDocument);
    ASSERT_FALSE(parsed.ok()) << depth;
    EXPECT_EQ(parsed.error().message, "too deep") << depth;
  }
}

TEST(PortMessage, ADocumentUrlThatDoesNotParseStaysEmpty) {
  // The second is no URL either, though it would read as the frontend origin with path "evil".
  for (const char* document : {"not a url", "https://terminal.halvex.io:443evil"}) {
    auto parsed = parse_port_message(
        R"({"cmd":"c","callback":1,"error":2,"payload":{},"invokeKey":"k"})", document);
    ASSERT_TRUE(parsed.ok()) << document;
    EXPECT_TRUE(parsed.value().url.empty()) << document;
  }
}

}  // namespace
}  // namespace zarv::bridge
