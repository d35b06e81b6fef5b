/*
 * Follows a page address from configuration to the URL a window loads. The frontend text is parsed
 * and normalised, the application base is derived from the configuration, and page locations are
 * resolved against a base. Failures come back as results whose message starts with the offending
 * text.
 */
#include "app/page_url.hpp"

#include <gtest/gtest.h>

#include <boost/url/parse.hpp>

namespace zarv::app {
namespace {

// Only for texts known to be valid: the parse result is dereferenced unchecked.
boost::urls::url url(std::string_view text) {
  return boost::urls::url(*boost::urls::parse_uri(text));
}

// Initialised at start-up by the helper above and shared by the tests below as a constant.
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
  // Exactly "index.html" stands for the base itself. "./index.html" is joined like any other path
  // and keeps its file name.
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
  // The base path ends in a slash, so the name is added below "/app/" instead of replacing it.
  EXPECT_EQ(resolve_page_url(AppPath{"x.html"}, url("https://h.test/app/")).value().buffer(),
            "https://h.test/app/x.html");
}

TEST(PageUrl, KeepsAbsoluteLocationsAndRejectsUnjoinablePaths) {
  // A location that is already absolute comes back unchanged, and the base has no influence on it.
  EXPECT_EQ(resolve_page_url(ExternalUrl{url("http://other.test/a?b")}, kBase).value().buffer(),
            "http://other.test/a?b");
  EXPECT_EQ(resolve_page_url(CustomSchemeUrl{url("zarv://localhost/x")}, kBase).value().buffer(),
            "zarv://localhost/x");
  auto bad = resolve_page_url(AppPath{"a b.html"}, kBase);
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().message.rfind("invalid url `a b.html`", 0), 0u);
}

TEST(PageUrl, AppBaseIsTheFrontendOrTheShellScheme) {
  // The configuration starts with a URL as its frontend. Assigning a filesystem path switches the
  // same field to local files, and the base follows to the shell scheme.
  Config config = program_config(kBase);
  EXPECT_EQ(app_base_url(config).buffer(), "https://terminal.halvex.io/");
  config.build.frontend = std::filesystem::path("dist");
  EXPECT_EQ(app_base_url(config).buffer(), "zarv://localhost");
}

}  // namespace
}  // namespace zarv::app
