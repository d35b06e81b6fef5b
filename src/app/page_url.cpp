/*
 * Turns the frontend location and a window's page location into absolute URLs. The frontend text
 * is parsed and normalised, app_base_url picks the base from the config, and resolve_page_url
 * joins an app path to that base.
 */
#include "app/page_url.hpp"

#include <boost/url/parse.hpp>

#include "base/url.hpp"
#include "config/local_url.hpp"

namespace zarv::app {
namespace urls = boost::urls;
namespace {

bool is_web_scheme(std::string_view scheme) {
  return scheme == "http" || scheme == "https";
}

}  // namespace

Result<urls::url> parse_frontend_url(std::string_view text) {
  auto parsed = base::parse_absolute_url(text);
  if (!parsed) {
    return Error{"invalid frontend URL `" + std::string(text) + "`: " + parsed.error().message()};
  }
  urls::url url = *parsed;
  url.normalize_scheme();
  url.normalize_authority();
  if (is_web_scheme(url.scheme())) {
    if (!url.has_authority() || url.encoded_host().empty()) {
      return Error{"invalid frontend URL `" + std::string(text) + "`: empty host"};
    }
    // An absolute but empty path is written as "/".
    if (url.encoded_path().empty()) url.set_path_absolute(true);
  }
  if (base::has_default_port(url)) url.remove_port();
  return url;
}

urls::url app_base_url(const Config& config) {
  if (config.build.frontend) {
    if (auto* url = std::get_if<urls::url>(&*config.build.frontend)) return *url;
  }
  urls::url shell;
  shell.set_scheme(kShellScheme);
  shell.set_encoded_host("localhost");
  return shell;
}

Result<urls::url> resolve_page_url(const PageLocation& location, const urls::url_view& base) {
  if (auto* external = std::get_if<ExternalUrl>(&location)) return external->url;
  if (auto* custom = std::get_if<CustomSchemeUrl>(&location)) return custom->url;

  const std::string& path = std::get<AppPath>(location).path;
  // The index page is the base URL itself, so its file name does not appear in the result.
  if (path == "index.html") return urls::url(base);
  // Text with a scheme of its own is no relative reference and fails here.
  auto reference = urls::parse_relative_ref(path);
  if (!reference) return Error{"invalid url `" + path + "`: " + reference.error().message()};
  urls::url resolved;
  // The last segment of the base path is replaced: "a.html" against "/app/" gives "/app/a.html",
  // but against "/app" it gives "/a.html".
  if (auto joined = urls::resolve(base, *reference, resolved); !joined) {
    return Error{"invalid url `" + path + "`: " + joined.error().message()};
  }
  return resolved;
}

}  // namespace zarv::app
