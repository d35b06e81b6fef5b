#include "config/local_url.hpp"

#include <cstdint>
#include <optional>

#include <boost/url/grammar/ci_string.hpp>
#include <boost/url/url.hpp>

#include "base/url.hpp"

namespace zarv::app {
namespace urls = boost::urls;
namespace {

// The port as written, or the scheme's default when none is written or it equals the default.
std::optional<std::uint16_t> effective_port(const urls::url_view& url) {
  if (url.has_port()) return url.port_number();
  return base::default_port(url.scheme());
}

bool same_host(const urls::url_view& a, const urls::url_view& b) {
  // Hosts compare case-insensitively; percent-encodings are compared as written after
  // normalisation of the authority.
  urls::url left(a), right(b);
  left.normalize_authority();
  right.normalize_authority();
  return left.encoded_host() == right.encoded_host();
}

}  // namespace

bool is_local(const urls::url_view& url, const urls::url_view& app_base) {
  if (url.scheme_id() == urls::scheme::unknown && url.scheme().empty()) return false;
  if (urls::grammar::ci_is_equal(url.scheme(), kShellScheme) && url.has_authority() &&
      urls::grammar::ci_is_equal(url.encoded_host(), "localhost")) {
    return true;
  }
  return urls::grammar::ci_is_equal(url.scheme(), app_base.scheme()) &&
         url.has_authority() == app_base.has_authority() && same_host(url, app_base) &&
         effective_port(url) == effective_port(app_base);
}

}  // namespace zarv::app
