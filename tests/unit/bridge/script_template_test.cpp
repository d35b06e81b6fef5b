#include "bridge/script_template.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

namespace zarv::bridge {
namespace {

std::string render(std::string_view text, const TemplateArgs& args) {
  auto rendered = render_template(text, args);
  EXPECT_TRUE(rendered.ok()) << (rendered.ok() ? "" : rendered.error().message);
  return rendered.ok() ? rendered.value() : std::string();
}

TEST(RenderTemplate, FillsValueAndRawPlaceholders) {
  const TemplateArgs args{
      .values = {{"name", "main"},
                 {"count", 3},
                 {"flag", true},
                 {"none", nullptr},
                 {"x", 1},
                 {"y", 2},
                 {"pattern", boost::json::parse(R"({"pattern":"brownfield"})")},
                 {"list", boost::json::parse(R"([1,"a",null])")}},
      .raw = {{"body", "go();"}, {"x", "raw x"}, {"nested", R"("{{y}}" and "{{raw:body}}")"}},
  };
  struct Case {
    std::string_view text;
    std::string_view expected;
  } cases[] = {
      {R"(const n = "{{name}}";)", R"(const n = "main";)"},
      {R"("{{count}}" "{{flag}}" "{{none}}")", "3 true null"},
      {R"(p("{{pattern}}"))", R"(p({"pattern":"brownfield"}))"},
      {R"("{{list}}")", R"([1,"a",null])"},
      {R"((function () { "{{raw:body}}" })();)", "(function () { go(); })();"},
      // A value and a raw text of the same name are different arguments.
      {R"("{{x}}"|"{{raw:x}}")", "1|raw x"},
      // Every occurrence is replaced.
      {R"("{{x}}"+"{{x}}"+"{{raw:body}}""{{raw:body}}")", "1+1+go();go();"},
      // Inserted text is not scanned again.
      {R"("{{raw:nested}}")", R"("{{y}}" and "{{raw:body}}")"},
      // Text that is no placeholder stays as it is.
      {R"("{{ x }}" "{{X}}" "{{}}" "{{raw:}}" "{{x}" "{x}}" a"{{b {{x}} '{{x}}')",
       R"("{{ x }}" "{{X}}" "{{}}" "{{raw:}}" "{{x}" "{x}}" a"{{b {{x}} '{{x}}')"},
      {R"(""{{x}}"")", R"("1")"},
      {"", ""},
      {"no placeholders", "no placeholders"},
  };
  for (const auto& c : cases) EXPECT_EQ(render(c.text, args), c.expected) << c.text;
}

TEST(RenderTemplate, WritesStringsAsJsonStringLiterals) {
  struct Case {
    std::string value;
    std::string_view expected;
  } cases[] = {
      {R"(say "hi")", R"("say \"hi\"")"},
      {R"(C:\dir\)", R"("C:\\dir\\")"},
      {"line\nnext\r\ttab", R"("line\nnext\r\ttab")"},
      {std::string("nul\0ctl\x01", 8), R"("nul\u0000ctl\u0001")"},
      // Scripts are not inside an HTML document, so "</script>" needs no escape: it only has to
      // come back unchanged.
      {"</script><script>alert(1)</script>", R"("</script><script>alert(1)</script>")"},
      {"окно ✓ 😀 \u2028", "\"окно ✓ 😀 \u2028\""},
      {"", R"("")"},
  };
  for (const auto& c : cases) {
    std::string rendered = render(
        R"("{{v}}")", TemplateArgs{.values = {{"v", boost::json::string(c.value)}}, .raw = {}});
    EXPECT_EQ(rendered, c.expected);
    EXPECT_EQ(boost::json::parse(rendered), boost::json::string(c.value)) << rendered;
  }
}

TEST(RenderTemplate, FailsForAValueWithoutJsonText) {
  const double inf = std::numeric_limits<double>::infinity();
  boost::json::object bad_key;
  bad_key[std::string("k\xff")] = 1;
  boost::json::object nested;
  nested["ok"] = boost::json::array{1, "fine", boost::json::array{"\xc0\xaf"}};
  const boost::json::value cases[] = {
      "\xff",              // never a UTF-8 byte
      "abc\x80",           // continuation byte without a lead
      "\xe2\x82",          // truncated sequence
      "\xed\xa0\x80",      // UTF-16 surrogate
      "\xc0\xaf",          // overlong "/"
      "\xf4\x90\x80\x80",  // above U+10FFFF
      bad_key,
      nested,
      std::nan(""),
      inf,
      -inf,
  };
  for (const auto& value : cases) {
    auto rendered =
        render_template(R"(x = "{{v}}";)", TemplateArgs{.values = {{"v", value}}, .raw = {}});
    ASSERT_FALSE(rendered.ok()) << boost::json::serialize(value);
    EXPECT_NE(rendered.error().message.find("{{v}}"), std::string::npos)
        << rendered.error().message;
  }
}

TEST(RenderTemplate, FailsForAPlaceholderWithoutArgument) {
  const TemplateArgs args{.values = {{"only_value", 1}}, .raw = {{"only_raw", "x"}}};
  for (std::string_view text : {R"("{{missing}}")", R"("{{raw:only_value}}")", R"("{{only_raw}}")",
                                R"(fine "{{only_value}}" then "{{raw:missing}}")"}) {
    auto rendered = render_template(text, args);
    ASSERT_FALSE(rendered.ok()) << text;
    EXPECT_NE(rendered.error().message.find("has no"), std::string::npos);
  }
}

TEST(JsonLiteral, IsTheJsonTextOfTheValue) {
  EXPECT_EQ(json_literal(boost::json::value("linux")).value(), R"("linux")");
  EXPECT_EQ(json_literal(boost::json::parse(R"({"a":[1,"\""]})")).value(), R"({"a":[1,"\""]})");
  // Numbers keep their value, whatever notation the writer picks.
  for (double number : {2.5, -0.125, 1e300, 5e-324}) {
    EXPECT_EQ(boost::json::parse(json_literal(number).value()), boost::json::value(number));
  }
  EXPECT_FALSE(json_literal(boost::json::value("\xfe")).ok());
}

}  // namespace
}  // namespace zarv::bridge
