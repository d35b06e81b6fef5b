#include "base/url.hpp"

#include <gtest/gtest.h>

#include <boost/url/parse.hpp>
#include <boost/url/url.hpp>

namespace zarv::base {
namespace {

boost::urls::url url(std::string_view text) {
  return boost::urls::url(*boost::urls::parse_uri(text));
}

TEST(WindowOrigin, IsSchemeHostAndPortOrNull) {
  struct Case {
    const char* url;
    const char* origin;
  } cases[] = {
      {"https://terminal.halvex.io/", "https://terminal.halvex.io"},
      {"https://terminal.halvex.io:443/x", "https://terminal.halvex.io"},
      {"http://127.0.0.1:8931/a?b#c", "http://127.0.0.1:8931"},
      {"http://[::1]:8080/", "http://[::1]:8080"},
      {"zarv://localhost/index.html", "zarv://localhost"},
      {"data:text/html,hi", "null"},
      {"about:blank", "null"},
      {"file:///tmp/x.html", "null"},
  };
  for (const auto& c : cases) EXPECT_EQ(window_origin(url(c.url)), c.origin) << c.url;
}

// After an authority a path begins with "/"; text where it does not is no URL, though the URL
// reader of Boost 1.81 takes "https://terminal.halvex.io:443evil" as this origin with path "evil".
TEST(AbsoluteUrl, AfterAnAuthorityThePathBeginsWithASlash) {
  struct Case {
    const char* text;
    bool parses;
  } cases[] = {
      {"https://terminal.halvex.io:443evil", false},
      {"https://terminal.halvex.io:evil", false},
      {"https://terminal.ht:t1=1#f", false},
      {"zarv://localhost:x", false},
      {"https://terminal.halvex.io:443/evil", true},
      {"https://terminal.halvex.io:443", true},
      {"https://terminal.halvex.io:", true},
      {"https://terminal.halvex.io", true},
      {"mailto:a@b", true},
      {"data:text/html,x", true},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_absolute_url(c.text).has_value(), c.parses) << c.text;
}

// A reader that keeps its last text answers as parse_absolute_url does, whatever came before.
TEST(UrlReader, ReadsEachTextAsParseAbsoluteUrlDoes) {
  UrlReader reader;
  for (const char* text :
       {"https://a.example/x", "https://a.example/x", "https://a.example:443evil",
        "https://a.example:443evil", "https://b.example/", "", "https://a.example/x"}) {
    auto read = reader.read(text);
    auto parsed = parse_absolute_url(text);
    ASSERT_EQ(read.has_value(), parsed.has_value()) << text;
    if (read) {
      EXPECT_EQ(read->buffer(), parsed->buffer()) << text;
    }
  }
}

}  // namespace
}  // namespace zarv::base
