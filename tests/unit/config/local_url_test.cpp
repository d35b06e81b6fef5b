#include "config/local_url.hpp"

#include <gtest/gtest.h>

#include <boost/url/parse.hpp>
#include <boost/url/url.hpp>

namespace zarv::app {
namespace {

boost::urls::url url(std::string_view text) {
  return boost::urls::url(*boost::urls::parse_uri(text));
}

const boost::urls::url kBase = url("https://terminal.halvex.io/");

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

}  // namespace
}  // namespace zarv::app
