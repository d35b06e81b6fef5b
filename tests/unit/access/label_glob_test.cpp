/*
 * Runs tables of pattern and text pairs through two matchers that share the star but little else.
 * The label matcher also reads "?" and bracket sets and counts in code points, while the star
 * matcher takes all but "*" literally. Each row is checked on its own.
 */
#include "access/label_glob.hpp"

#include <gtest/gtest.h>

namespace zarv::access {
namespace {

TEST(LabelGlob, MatchesLabelsCodePointByCodePoint) {
  // In "[]]" the bracket right after the opening one is a member of the set, so the pattern
  // matches "]". With "a*b*c" a star has to stretch over a "b": "aXbYbZc" fits only if one star
  // takes "XbY" or "YbZ".
  struct Case {
    const char* pattern;
    const char* label;
    bool matches;
  } cases[] = {
      {"main", "main", true},
      {"main", "Main", false},
      {"main", "main2", false},
      {"*", "", true},
      {"*", "any/label:with_marks", true},
      {"main-*", "main-1", true},
      {"main-*", "main-", true},
      {"main-*", "main", false},
      {"*-view", "a/b-view", true},
      {"a*b*c", "aXbYbZc", true},
      {"a*b*c", "aXbYbZ", false},
      {"?", "ä", true},  // one code point, two bytes
      {"??", "ä", false},
      {"w?n", "win", true},
      {"w?n", "wn", false},
      {"tab[0-9]", "tab7", true},
      {"tab[0-9]", "tabx", false},
      {"tab[!0-9]", "tabx", true},
      {"tab[^0-9]", "tab7", false},
      {"[ab]", "b", true},
      {"[]]", "]", true},
      {"[ä-ö]", "ö", true},
      {"tab[", "tab[", true},  // an unclosed "[" is an ordinary character
      {"tab[", "tabx", false},
      {"日本*", "日本語", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(label_glob_matches(c.pattern, c.label), c.matches) << c.pattern << " / " << c.label;
  }
}

TEST(StarPattern, TreatsOnlyTheStarAsSpecial) {
  // A question mark or bracket in the pattern matches only itself here, so "/a?b" refuses "/axb",
  // and "/[x]" refuses "/x".
  struct Case {
    const char* pattern;
    const char* text;
    bool matches;
  } cases[] = {
      {"/*", "/a/b/c", true}, {"/app/*", "/app/", true}, {"/app/*", "/other", false},
      {"/a?b", "/a?b", true}, {"/a?b", "/axb", false},   {"/[x]", "/[x]", true},
      {"/[x]", "/x", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(star_pattern_matches(c.pattern, c.text), c.matches) << c.pattern << " / " << c.text;
  }
}

}  // namespace
}  // namespace zarv::access
