// Page locations and the is-local rule. The input has three lines: a frontend location, a page
// location (its first character picks the kind: "e" an external URL, "c" a custom-scheme URL,
// anything else an app path, the rest of the line being the text), and a URL that a request could
// come from.
#include <algorithm>
#include <string>

#include <boost/url/grammar/ci_string.hpp>
#include <boost/url/parse.hpp>

#include "app/page_url.hpp"
#include "base/url.hpp"
#include "config/local_url.hpp"
#include "fuzz_support.hpp"

namespace {

namespace urls = boost::urls;
using namespace zarv::app;
using namespace zarv::base;

bool is_printable_ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c > 0x20 && c < 0x7F; });
}

void check_window_origin(const urls::url_view& url) {
  std::string origin = window_origin(url);
  ZARV_FUZZ_CHECK(is_printable_ascii(origin));
  bool opaque = url.scheme() == "data" || !url.has_authority() || url.encoded_host().empty();
  if (opaque) {
    ZARV_FUZZ_CHECK(origin == "null");
    return;
  }
  ZARV_FUZZ_CHECK(origin.starts_with(std::string(url.scheme()) + "://"));
  ZARV_FUZZ_CHECK(!origin.ends_with("/"));
}

void check_frontend(const urls::url& url) {
  ZARV_FUZZ_CHECK(url.has_scheme());
  ZARV_FUZZ_CHECK(std::none_of(url.scheme().begin(), url.scheme().end(),
                               [](char c) { return c >= 'A' && c <= 'Z'; }));
  if (url.scheme() == "http" || url.scheme() == "https") {
    ZARV_FUZZ_CHECK(url.has_authority() && !url.encoded_host().empty());
    ZARV_FUZZ_CHECK(url.encoded_path().starts_with("/"));
  }
  if (auto port = default_port(url.scheme()); port && url.has_port()) {
    ZARV_FUZZ_CHECK(url.port_number() != *port);
  }
  // Normalising is done once and for all: a parsed location parses to itself.
  auto again = parse_frontend_url(url.buffer());
  ZARV_FUZZ_CHECK(again.ok() && again.value().buffer() == url.buffer());
  ZARV_FUZZ_CHECK(is_local(url, url));
  check_window_origin(url);
}

void check_resolution(std::string_view text, const urls::url& base) {
  if (text.empty()) return;
  std::string_view rest = text.substr(1);
  if (text.front() == 'e' || text.front() == 'c') {
    auto parsed = parse_absolute_url(rest);
    if (!parsed) return;
    PageLocation location = text.front() == 'e' ? PageLocation(ExternalUrl{urls::url(*parsed)})
                                                : PageLocation(CustomSchemeUrl{urls::url(*parsed)});
    auto resolved = resolve_page_url(location, base);
    ZARV_FUZZ_CHECK(resolved.ok() && resolved.value().buffer() == parsed->buffer());
    return;
  }

  std::string path(rest);
  auto resolved = resolve_page_url(AppPath{path}, base);
  if (!resolved) {
    ZARV_FUZZ_CHECK(!urls::parse_relative_ref(path));
    return;
  }
  const urls::url& url = resolved.value();
  if (path == "index.html") ZARV_FUZZ_CHECK(url.buffer() == base.buffer());
  ZARV_FUZZ_CHECK(url.scheme() == base.scheme());
  // A path that names no other host stays with the application.
  if (!path.starts_with("//")) ZARV_FUZZ_CHECK(is_local(url, base));
  check_window_origin(url);
}

void check_is_local(std::string_view text, const urls::url& base) {
  auto parsed = parse_absolute_url(text);
  if (!parsed) return;
  urls::url url(*parsed);
  bool local = is_local(url, base);
  check_window_origin(url);
  if (local) {
    ZARV_FUZZ_CHECK(urls::grammar::ci_is_equal(url.scheme(), base.scheme()) ||
                    urls::grammar::ci_is_equal(url.scheme(), kShellScheme));
  }

  // Path, query, fragment and user information do not matter.
  urls::url other = url;
  other.set_encoded_path(url.has_authority() ? "/elsewhere" : "elsewhere");
  other.set_encoded_query("q=1");
  other.set_encoded_fragment("f");
  if (other.has_authority()) other.set_encoded_userinfo("user:pass");
  ZARV_FUZZ_CHECK(is_local(other, base) == local);

  // A URL is as local as its origin.
  std::string origin = window_origin(url);
  if (origin != "null" && url.scheme() != "data") {
    auto origin_url = parse_absolute_url(origin);
    ZARV_FUZZ_CHECK(origin_url.has_value());
    ZARV_FUZZ_CHECK(is_local(*origin_url, base) == local);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto lines = zarv::fuzz::split_lines(zarv::fuzz::as_text(data, size), 3);

  urls::url base;
  if (auto frontend = parse_frontend_url(lines[0])) {
    check_frontend(frontend.value());
    base = frontend.value();
  } else {
    base = urls::url(*urls::parse_uri("zarv://localhost"));
  }
  check_resolution(lines[1], base);
  check_is_local(lines[2], base);
  return 0;
}
