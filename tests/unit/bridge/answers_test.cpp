/*
 * Turns command responses into what the page receives, over two routes. The custom protocol gives
 * an HTTP response with the outcome in a header; the message port gives either a script that runs
 * a callback or a PortAnswer that the page reads without a script. The tests tie the port forms
 * together: the script made from an answer must equal the script made straight from the response.
 */
#include "bridge/answers.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

namespace zarv::bridge {
namespace {

std::string text_of(const std::vector<std::uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// A JSON array of exactly that many bytes.
std::string json_array_of_size(std::size_t size) {
  // Size 7 grows "[" to "[1,1,", and the steps below turn that into "[1,100]". The size must be at
  // least 3, or back() would read an empty string.
  std::string text = "[";
  while (text.size() + 2 < size) text += "1,";
  // Leaves room for the final "0]". A comma at the cut becomes a digit, because otherwise a size
  // such as 7 could end in ",0]" with other contents than one longer number; either way the text
  // stays valid JSON.
  text.resize(size - 2);
  if (text.back() == ',') text.back() = '0';
  text += "0]";
  return text;
}

void expect_cross_origin_headers(const HttpResponse& response) {
  EXPECT_EQ(find_header(response.headers, "Access-Control-Allow-Origin"), "*");
  EXPECT_EQ(find_header(response.headers, "Access-Control-Expose-Headers"), "Zarv-Response");
}

TEST(CustomProtocolResponder, AnswersWithStatus200AndTheResponseStatusHeader) {
  // The HTTP status is 200 even for a rejection; only Zarv-Response tells "ok" from "error". A
  // rejection value that JSON cannot express, such as NaN, is replaced by a message and stays an
  // error. The byte row gives its length explicitly because a C string would end at the leading
  // zero.
  struct Case {
    InvokeResponse response;
    const char* content_type;
    const char* status;
    std::string body;
  } cases[] = {
      {OkJson{"{\"a\":1}"}, "application/json", "ok", "{\"a\":1}"},
      {OkBytes{{0, 1, 255}}, "application/octet-stream", "ok", std::string("\0\1\xff", 3)},
      {Rejection{"Command plugin:window|set_title not allowed by ACL"}, "application/json", "error",
       "\"Command plugin:window|set_title not allowed by ACL\""},
      {Rejection{boost::json::parse(R"({"code":3})")}, "application/json", "error",
       R"({"code":3})"},
      {Rejection{boost::json::array{1.0, NAN}}, "application/json", "error",
       "\"NaN and infinite numbers cannot be serialised to JSON\""},
  };
  for (const auto& c : cases) {
    HttpResponse response = custom_protocol_response(c.response);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(find_header(response.headers, "Content-Type"), c.content_type);
    EXPECT_EQ(find_header(response.headers, "Zarv-Response"), c.status);
    EXPECT_EQ(text_of(response.body), c.body);
    expect_cross_origin_headers(response);
  }
}

TEST(MessagePortResponder, HandsLongObjectsAndArraysToJsonParse) {
  std::string array = json_array_of_size(20000);
  ASSERT_EQ(array.size(), 20000u);
  EXPECT_EQ(message_port_script(OkJson{array}, 5, 6),
            "window.__zarvBridge.runCallback(5, JSON.parse('" + array + "'))");

  // With its quotes this is also 20000 bytes long, but a string is put into the script as it is,
  // whatever its length.
  std::string string_value = "\"" + std::string(19998, 'x') + "\"";
  EXPECT_EQ(message_port_script(OkJson{string_value}, 5, 6),
            "window.__zarvBridge.runCallback(5, " + string_value + ")");

  // The limit is inclusive: 10240 bytes still go in directly, and one more byte brings in
  // JSON.parse.
  EXPECT_EQ(script_data(json_array_of_size(10240)), json_array_of_size(10240));
  EXPECT_EQ(script_data(json_array_of_size(10241)),
            "JSON.parse('" + json_array_of_size(10241) + "')");
  // Text that stays an expression is not inside a single-quoted literal, so its apostrophe needs
  // no escape.
  EXPECT_EQ(script_data("{\"a\":\"it's\"}"), "{\"a\":\"it's\"}");
}

TEST(MessagePortResponder, EscapesTheLiteralSoJsonParseSeesTheSameText) {
  boost::json::object value;
  value["quote"] = "it's";
  value["backslash"] = "a\\b";
  value["newline"] = "x\ny";
  value["fill"] = std::string(20000, 'z');
  std::string json = boost::json::serialize(value);
  // Pretty-printed text may break lines between tokens; a line break cannot stand in the literal.
  std::string text = "{\n\r" + json.substr(1);

  std::string data = script_data(text);
  ASSERT_TRUE(data.starts_with("JSON.parse('"));
  ASSERT_TRUE(data.ends_with("')"));
  // The opening "JSON.parse('" has 12 characters and the closing "')" has 2, which makes the 14
  // taken off the length.
  std::string literal = data.substr(12, data.size() - 14);
  EXPECT_EQ(literal.find('\n'), std::string::npos);
  EXPECT_EQ(literal.find('\r'), std::string::npos);
  EXPECT_NE(literal.find("it\\'s"), std::string::npos);
  EXPECT_NE(literal.find("a\\\\\\\\b"),
            std::string::npos);  // JSON's \\ becomes \\\\ in the literal
  // The serialiser already wrote the newline as a backslash and an "n". Only that backslash is
  // doubled, unlike the raw line breaks at the start, which become escapes themselves.
  EXPECT_NE(literal.find("x\\\\ny"), std::string::npos);
  EXPECT_TRUE(literal.starts_with("{\\n\\r\""));

  // Reading the literal back as JavaScript does gives the JSON text unchanged.
  std::string unescaped;
  // A backslash takes the next character with it, so a doubled one yields a single backslash and
  // the "n" after it stays a letter. An escaped quote stands for itself.
  for (std::size_t i = 0; i < literal.size(); ++i) {
    char c = literal[i];
    if (c == '\\') {
      c = literal[++i];
      if (c == 'n') c = '\n';
      if (c == 'r') c = '\r';
    }
    unescaped.push_back(c);
  }
  EXPECT_EQ(unescaped, text);
}

TEST(MessagePortResponder, SendsBytesAsAnArrayAndErrorsToTheErrorCallback) {
  // The two numbers are the success and the error callback, in that order; a response uses one of
  // them.
  EXPECT_EQ(message_port_script(OkBytes{{0, 7, 255}}, 5, 6),
            "window.__zarvBridge.runCallback(5, [0,7,255])");
  EXPECT_EQ(message_port_script(OkBytes{}, 5, 6), "window.__zarvBridge.runCallback(5, [])");
  // 5000 numbers of three digits, 4999 commas and two brackets make 20001 bytes, so a byte array
  // passes the same length limit as other JSON.
  std::vector<std::uint8_t> many(5000, 200);
  EXPECT_TRUE(message_port_script(OkBytes{many}, 5, 6)
                  .starts_with("window.__zarvBridge.runCallback(5, JSON.parse('[200,200,"));

  EXPECT_EQ(message_port_script(Rejection{"Command greet not found"}, 5, 6),
            "window.__zarvBridge.runCallback(6, \"Command greet not found\")");
  EXPECT_EQ(message_port_script(Rejection{boost::json::array{INFINITY}}, 5, 6),
            "window.__zarvBridge.runCallback(6, \"NaN and infinite numbers cannot be serialised "
            "to JSON\")");
  // The largest 32-bit unsigned number must be printed without a sign.
  EXPECT_EQ(message_port_script(OkJson{"null"}, 4294967295u, 0),
            "window.__zarvBridge.runCallback(4294967295, null)");
}

TEST(MessagePortResponder, ReportsUnreadableMessagesOnTheConsole) {
  // The message is written as a quoted string, so double quotes inside it are escaped.
  EXPECT_EQ(console_error_script("invalid header `a b` `\"x\"`"),
            "console.error(\"invalid header `a b` `\\\"x\\\"`\")");
}

// The literal is built a word at a time: every character to escape must be found wherever it sits
// in a word, and bytes that only look alike to the word test (high bytes, neighbours of the
// escaped characters) must pass through as they are.
TEST(MessagePortResponder, EscapesACharacterAtEveryPlaceInAWord) {
  // Does the same escaping one byte at a time, as a simple model to compare the faster code with.
  auto reference = [](const std::string& text) {
    std::string out = "JSON.parse('";
    for (char c : text) {
      if (c == '\\' || c == '\'' || c == '\n' || c == '\r') out.push_back('\\');
      out.push_back(c == '\n' ? 'n' : c == '\r' ? 'r' : c);
    }
    return out + "')";
  };
  const std::string specials = "\\'\n\r";
  // 0xdc is the backslash 0x5c with the high bit set, and 0xa7, 0x8a and 0x8d relate to the quote
  // and the line breaks in the same way.
  const std::string lookalikes = "\x80\xdc\xa7\x8a\x8d[]&(\x0b\x0c\x5d\x26";
  // 24 places cover three words of eight bytes, so a character meets every offset within a word.
  for (std::size_t place = 0; place < 24; ++place) {
    for (char c : specials + lookalikes) {
      // With the brackets the text is two bytes over the threshold and takes the JSON.parse route.
      // It is not valid JSON, which does not matter since script_data only escapes it.
      std::string text = "[" + std::string(kJsonParseThreshold, 'a') + "]";
      text[1 + place] = c;
      // Puts the character near the end as well, at nine distances from the closing bracket, to
      // reach the bytes left over after the last full word.
      text[text.size() - 2 - place % 9] = c;
      EXPECT_EQ(script_data(text), reference(text)) << "place " << place << " char " << int(c);
    }
  }
  // Here all characters but the brackets need an escape, so the contents double in length.
  std::string all = "[" + std::string(kJsonParseThreshold, '\'') + "]";
  EXPECT_EQ(script_data(all), reference(all));
}

// The answer without a script: JSON text the page's side parses, except where a literal in the
// script would give another value, and then the literal as an expression. Either way it is the
// value the script would have given.
TEST(MessagePortAnswer, IsJsonTextUnlessALiteralWouldReadItOtherwise) {
  using Kind = PortAnswer::Kind;
  // Both exceed the length limit. The object is read by JSON.parse in the script as well, so its
  // "__proto__" key means the same on both routes and no expression is needed.
  std::string long_object = "{\"__proto__\":{},\"fill\":\"" + std::string(12000, 'x') + "\"}";
  std::string long_string = "\"__proto__" + std::string(12000, 'x') + "\"";
  struct Case {
    InvokeResponse response;
    PortAnswer answer;
  } cases[] = {
      {OkJson{"{\"a\":1}"}, {Kind::Json, 5, "{\"a\":1}"}},
      {OkJson{"null"}, {Kind::Json, 5, "null"}},
      {OkBytes{{0, 7, 255}}, {Kind::Json, 5, "[0,7,255]"}},
      {Rejection{"Command greet not found"}, {Kind::Json, 6, "\"Command greet not found\""}},
      {Rejection{boost::json::array{INFINITY}},
       {Kind::Json, 6, "\"NaN and infinite numbers cannot be serialised to JSON\""}},
      // A literal takes the key for the prototype, JSON.parse for a property.
      {OkJson{"{\"__proto__\":{\"x\":1}}"}, {Kind::Expression, 5, "{\"__proto__\":{\"x\":1}}"}},
      {OkJson{"{\"\\u005f_proto__\":1}"}, {Kind::Expression, 5, "{\"\\u005f_proto__\":1}"}},
      {Rejection{boost::json::object{{"__proto__", 1}}},
       {Kind::Expression, 6, "{\"__proto__\":1}"}},
      {OkJson{" [{\"__proto__\":1}]"}, {Kind::Expression, 5, " [{\"__proto__\":1}]"}},
      // A long object goes to JSON.parse in the script too, and a string has no keys.
      {OkJson{long_object}, {Kind::Json, 5, long_object}},
      {OkJson{long_string}, {Kind::Json, 5, long_string}},
      {OkJson{"\"__proto__\""}, {Kind::Json, 5, "\"__proto__\""}},
  };
  for (const auto& c : cases) {
    PortAnswer answer = port_answer(c.response, 5, 6);
    EXPECT_EQ(answer, c.answer) << c.answer.text.substr(0, 40);
    // Whichever kind was chosen, running the answer as a script must give exactly the text that
    // the direct route gives.
    EXPECT_EQ(port_answer_script(answer), message_port_script(c.response, 5, 6));
  }
}

TEST(MessagePortAnswer, HasTheSameScriptForEveryKind) {
  EXPECT_EQ(port_answer_script({PortAnswer::Kind::Json, 7, json_array_of_size(20000)}),
            "window.__zarvBridge.runCallback(7, JSON.parse('" + json_array_of_size(20000) + "'))");
  EXPECT_EQ(port_answer_script({PortAnswer::Kind::Expression, 7, "{\"__proto__\":1}"}),
            "window.__zarvBridge.runCallback(7, {\"__proto__\":1})");
  // A console error calls no callback, so its number does not appear in the script.
  EXPECT_EQ(port_answer_script({PortAnswer::Kind::ConsoleError, 0, "syntax error"}),
            "console.error(\"syntax error\")");
}

}  // namespace
}  // namespace zarv::bridge
