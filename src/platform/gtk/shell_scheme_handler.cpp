/*
 * Serves the shell's own URL scheme from a table of assets. Once register_shell_scheme has run,
 * each request's path and its web view's window origin go to app::serve_shell_scheme, and
 * finish_scheme_request sends the result.
 */
#include "platform/gtk/shell_scheme_handler.hpp"

#include <string>

#include "app/shell_scheme.hpp"
#include "config/local_url.hpp"
#include "platform/gtk/scheme_response.hpp"
#include "platform/gtk/web_view_policies.hpp"

namespace zarv::gtk {
namespace {

void on_shell_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
  const auto& assets = *static_cast<const app::AssetTable*>(data);
  finish_scheme_request(
      request,
      app::serve_shell_scheme(assets, webkit_uri_scheme_request_get_path(request),
                              window_origin_of(webkit_uri_scheme_request_get_web_view(request))));
}

}  // namespace

void register_shell_scheme(WebKitWebContext* web_context, const app::AssetTable& assets) {
  std::string scheme(app::kShellScheme);
  // The table is passed by address, with no copy and no destroy function, so it must outlive every
  // request the context serves. The handler reads it as const again.
  webkit_web_context_register_uri_scheme(web_context, scheme.c_str(), on_shell_scheme_request,
                                         const_cast<app::AssetTable*>(&assets), nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace zarv::gtk
