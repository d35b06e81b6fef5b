#include "base/text.hpp"

#include <gtest/gtest.h>

namespace zarv::base {
namespace {

TEST(TextDecoding, DecodesEscapesLeniently) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"a%20b", "a b"},  {"%2Fa%2f", "/a/"},    {"%zz%", "%zz%"},
      {"100%", "100%"},  {"%4", "%4"},          {"%e2%82%ac", "\u20ac"},
      {"%ff", "\ufffd"}, {"a%C3b", "a\ufffdb"}, {"plain", "plain"},
  };
  for (const auto& c : cases) EXPECT_EQ(percent_decode_lossy(c.in), c.out) << c.in;
  EXPECT_EQ(utf8_lossy("ok\xe2\x82"), "ok\ufffd");
  // Valid text comes back as it is; an encoded surrogate and an overlong form are not UTF-8.
  EXPECT_EQ(utf8_lossy("a\u00e9\u20ac\U0001F600z"), "a\u00e9\u20ac\U0001F600z");
  EXPECT_EQ(utf8_lossy("\xed\xa0\x80"), "\ufffd\ufffd\ufffd");
  EXPECT_EQ(utf8_lossy("\xc0\xaf"), "\ufffd\ufffd");
}

}  // namespace
}  // namespace zarv::base
