/*
 * Parses remote URL patterns and matches them against page URLs that Boost.URL has parsed. One
 * table pairs valid patterns with addresses, the other holds texts the parser must refuse with an
 * error that quotes them. A pattern has to parse before it can be asked for a match, so the first
 * test stops at a parse failure.
 */
#include "access/url_pattern.hpp"

#include <gtest/gtest.h>

#include <boost/url/parse.hpp>
#include <boost/url/url.hpp>

namespace zarv::access {
namespace {

// The result is dereferenced without a check, so the text must be a valid URI with a scheme.
// Building a url copies the characters, whereas the view that parse_uri returns only points into
// the text.
boost::urls::url url(std::string_view text) {
  return boost::urls::url(*boost::urls::parse_uri(text));
}

TEST(UrlPattern, MatchesRemotePageUrls) {
  struct Case {
    const char* pattern;
    const char* url;
    bool matches;
  } cases[] = {
      {"https://docs.example.com", "https://docs.example.com/", true},
      {"https://docs.example.com", "https://DOCS.Example.com/a/b?q=1#f", true},
      {"https://docs.example.com", "http://docs.example.com/", false},
      {"https://docs.example.com", "https://docs.example.com.evil.test/", false},
      {"https://docs.example.com", "https://user:pw@docs.example.com/", true},
      {"HTTPS://Docs.Example.com", "https://docs.example.com/", true},
      {"https://*.example.com", "https://a.example.com/", true},
      {"https://*.example.com", "https://a.b.example.com/", true},
      {"https://*.example.com", "https://example.com/", false},
      {"https://*.example.com", "https://evilexample.com/", false},
      {"*://example.com", "http://example.com/", true},
      {"*://example.com", "wss://example.com/", true},
      // ports: none means the default one, a number that port, "*" any
      {"https://example.com", "https://example.com:443/", true},
      {"https://example.com", "https://example.com:8443/", false},
      {"https://example.com:8443", "https://example.com:8443/", true},
      {"https://example.com:8443", "https://example.com/", false},
      {"https://example.com:443", "https://example.com/", true},
      {"https://example.com:*", "https://example.com:1234/", true},
      {"https://example.com:*", "https://example.com/", true},
      {"http://[::1]:8080", "http://[::1]:8080/x", true},
      {"http://[::1]", "http://[::1]:8080/x", false},
      // paths: compared as written, "*" across "/"
      {"https://example.com/", "https://example.com/", true},
      {"https://example.com/", "https://example.com", true},
      {"https://example.com/", "https://example.com/a", false},
      {"https://example.com/app/*", "https://example.com/app/x/y", true},
      {"https://example.com/app/*", "https://example.com/apps", false},
      {"https://example.com/a%20b", "https://example.com/a%20b", true},
      {"https://example.com", "data:text/html,hi", false},
  };
  for (const auto& c : cases) {
    auto pattern = UrlPattern::parse(c.pattern);
    // Asserted because value() below needs a pattern; a failure ends the whole test, not just this
    // row.
    ASSERT_TRUE(pattern.ok()) << c.pattern << ": " << pattern.error().message;
    EXPECT_EQ(pattern.value().matches(url(c.url)), c.matches) << c.pattern << " / " << c.url;
  }
}

TEST(UrlPattern, RejectsTextThatIsNoPattern) {
  for (const char* text :
       {"", "example.com", "://example.com", "https://", "https://:443", "https://example.com:x",
        "https://example.com:99999", "https://u@example.com", "https://example.com/?q=1",
        "https://example.com/#f", "ht tp://example.com"}) {
    auto pattern = UrlPattern::parse(text);
    ASSERT_FALSE(pattern.ok()) << text;
    // rfind with start 0 can only find the prefix at the very front, so 0 means "starts with". The
    // reason after the colon is left open.
    EXPECT_EQ(pattern.error().message.rfind(
                  "invalid remote URL pattern `" + std::string(text) + "`: ", 0),
              0u)
        << pattern.error().message;
  }
}

}  // namespace
}  // namespace zarv::access
