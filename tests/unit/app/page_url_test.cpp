#include "app/page_url.hpp"

#include <gtest/gtest.h>

#include <boost/url/parse.hpp>

namespace zarv::app {
namespace {

boost::urls::url url(std::string_view text) {
  return boost::urls::url(*boost::urls::parse_uri(text));
}

const boost::urls::url kBase = url("https://terminal.halvex.io/");

TEST(FrontendUrl, IsNormalisedWhenParsed) {
  struct Case {
    const char* text;
    const char* parsed;
  } cases[] = {
      {"https://terminal.halvex.io/", "https://terminal.halvex.io/"},
      {"https://Terminal.Halvex.IO", "https://terminal.halvex.io/"},
      {"HTTPS://terminal.halvex.io:443/app?x=1", "https://terminal.halvex.io/app?x=1"},
      {"http://127.0.0.1:8080", "http://127.0.0.1:8080/"},
      {"zarv://localhost", "zarv://localhost"},
  };
  for (const auto& c : cases) {
    auto parsed = parse_frontend_url(c.text);
    ASSERT_TRUE(parsed.ok()) << c.text << ": " << parsed.error().message;
    EXPECT_EQ(parsed.value().buffer(), c.parsed);
  }
}

TEST(FrontendUrl, FailsForTextThatIsNoAbsoluteUrl) {
  for (const char* text : {"not a url", "", "/relative/path", "terminal.halvex.io", "https://",
                           "https://exa mple.com/", "https://terminal.ht:t1=1#f"}) {
    auto parsed = parse_frontend_url(text);
    ASSERT_FALSE(parsed.ok()) << text;
    EXPECT_EQ(parsed.error().message.rfind("invalid frontend URL `" + std::string(text) + "`: ", 0),
              0u);
  }
}

TEST(PageUrl, ResolvesAppPathsAgainstTheBase) {
  struct Case {
    const char* path;
    const char* resolved;
  } cases[] = {
      {"index.html", "https://terminal.halvex.io/"},
      {"about.html", "https://terminal.halvex.io/about.html"},
      {"docs/a.html", "https://terminal.halvex.io/docs/a.html"},
      {"/top.html?q=1#f", "https://terminal.halvex.io/top.html?q=1#f"},
      {"./index.html", "https://terminal.halvex.io/index.html"},
  };
  for (const auto& c : cases) {
    auto resolved = resolve_page_url(AppPath{c.path}, kBase);
    ASSERT_TRUE(resolved.ok()) << c.path;
    EXPECT_EQ(resolved.value().buffer(), c.resolved);
  }
  EXPECT_EQ(resolve_page_url(AppPath{"x.html"}, url("https://h.test/app/")).value().buffer(),
            "https://h.test/app/x.html");
}

TEST(PageUrl, KeepsAbsoluteLocationsAndRejectsUnjoinablePaths) {
  EXPECT_EQ(resolve_page_url(ExternalUrl{url("http://other.test/a?b")}, kBase).value().buffer(),
            "http://other.test/a?b");
  EXPECT_EQ(resolve_page_url(CustomSchemeUrl{url("zarv://localhost/x")}, kBase).value().buffer(),
            "zarv://localhost/x");
  auto bad = resolve_page_url(AppPath{"a b.html"}, kBase);
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().message.rfind("invalid url `a b.html`", 0), 0u);
}

TEST(PageUrl, AppBaseIsTheFrontendOrTheShellScheme) {
  Config config = program_config(kBase);
  EXPECT_EQ(app_base_url(config).buffer(), "https://terminal.halvex.io/");
  config.build.frontend = std::filesystem::path("dist");
  EXPECT_EQ(app_base_url(config).buffer(), "zarv://localhost");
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

TEST(IsLocal, HoldsForTheFrontendOriginAndTheShellScheme) {
  struct Case {
    const char* url;
    bool local;
  } cases[] = {
      {"https://terminal.halvex.io/", true},
      {"https://terminal.halvex.io/any/path?q=1#frag", true},
      {"https://user:pass@terminal.halvex.io/", true},
      {"https://TERMINAL.halvex.io:443/", true},
      {"zarv://localhost/", true},
      {"zarv://localhost/a/b?c", true},
      {"http://terminal.halvex.io/", false},
      {"https://terminal.halvex.io:8443/", false},
      {"https://app.terminal.halvex.io/", false},
      {"https://terminal.halvex.io.evil.test/", false},
      {"https://terminal.halvex.io./", false},
      {"https://halvex.io/", false},
      {"zarv://evil.test/", false},
      {"ipc://localhost/", false},
      {"data:text/html,x", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_local(url(c.url), kBase), c.local) << c.url;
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

}  // namespace
}  // namespace zarv::app
