/*
 * Answers requests of the shell's own scheme from a table of compressed assets. A request path is
 * first turned into an asset name, then looked up with fallbacks, and the decompressed bytes go
 * out with status 200. If nothing can be served, the answer is a plain-text 500.
 */
#include "app/shell_scheme.hpp"

#include <gtest/gtest.h>

#include "brotli_fixture.hpp"

namespace zarv::app {
namespace {

using fixtures::compress;

std::string body(const bridge::HttpResponse& response) {
  return std::string(response.body.begin(), response.body.end());
}

TEST(ShellScheme, RequestPathsNameAssets) {
  // One leading and one trailing slash are removed, so "/a/b//" gives "a/b/" and "//x" gives "/x".
  // An empty name becomes "index.html". Escapes are decoded, and a byte that is not UTF-8 turns
  // into the replacement character.
  struct Case {
    const char* request;
    const char* asset;
  } cases[] = {
      {"/", "index.html"},
      {"", "index.html"},
      {"/a/b/", "a/b"},
      {"/a/b//", "a/b/"},
      {"/docs%20x.html", "docs x.html"},
      {"//x", "/x"},
      {"/%E2%82%AC", "\u20ac"},
      {"/%FF", "\ufffd"},
      {"/index.html", "index.html"},
  };
  for (const auto& c : cases) EXPECT_EQ(asset_path_for(c.request), c.asset) << c.request;
}

TEST(ShellScheme, AnEmptyTableAnswers500NamingTheDecodedPath) {
  AssetTable empty;
  struct Case {
    const char* request;
    const char* message;
  } cases[] = {
      {"/", "asset not found: index.html"},
      {"/a/b/", "asset not found: a/b"},
      {"/x%20y", "asset not found: x y"},
  };
  for (const auto& c : cases) {
    bridge::HttpResponse response =
        serve_shell_scheme(empty, c.request, "https://terminal.halvex.io");
    EXPECT_EQ(response.status, 500);
    EXPECT_EQ(body(response), c.message);
    // The whole header list is compared, so an extra header or another order fails too. The
    // allowed origin is the one passed in.
    EXPECT_EQ(response.headers,
              (bridge::HttpHeaders{{"Content-Type", "text/plain"},
                                   {"Access-Control-Allow-Origin", "https://terminal.halvex.io"}}));
  }
}

TEST(ShellScheme, ServesHitsAndFallsBackInOrder) {
  auto index = compress("root"), about = compress("about"), guide = compress("guide");
  // Bytes that do not decompress: the entry exists, yet "/broken.js" has to fall back to the root
  // page rather than fail.
  std::vector<std::uint8_t> corrupt{1, 2, 3};
  AssetTable table({{"index.html", index},
                    {"about.html", about},
                    {"guide/index.html", guide},
                    {"broken.js", corrupt}},
                   {}, {});
  // "/about" finds "about.html", "/guide" finds "guide/index.html", and "/missing" ends at the
  // root "index.html".
  struct Case {
    const char* request;
    const char* served;
  } cases[] = {
      {"/about.html", "about"}, {"/about", "about"},    {"/guide/", "guide"}, {"/guide", "guide"},
      {"/missing", "root"},     {"/broken.js", "root"}, {"/", "root"},
  };
  for (const auto& c : cases) {
    bridge::HttpResponse response = serve_shell_scheme(table, c.request, "zarv://localhost");
    EXPECT_EQ(response.status, 200) << c.request;
    EXPECT_EQ(body(response), c.served) << c.request;
  }
  // The requested name has no extension, but the answer is still typed as HTML. The lower-case
  // name also shows that the header lookup ignores case.
  EXPECT_EQ(
      bridge::find_header(serve_shell_scheme(table, "/about", "null").headers, "content-type"),
      "text/html");
}

}  // namespace
}  // namespace zarv::app
