/*
 * Carries requests for the IPC scheme from the web engine to the shell and the answers back. A
 * request is copied into a plain value with its method, address, headers and whole body, then
 * passed to the event sink with the label of the web view that sent it. The answer comes through a
 * callback that keeps the engine's request referenced, so it may be given after the handler has
 * returned.
 */
#include "platform/gtk/ipc_scheme_handler.hpp"

#include <memory>

#include "bridge/protocol_names.hpp"
#include "platform/gtk/glib_ptr.hpp"
#include "platform/gtk/scheme_response.hpp"
#include "platform/gtk/web_view_policies.hpp"

namespace zarv::gtk {
namespace {

// Reads the stream in chunks of up to 64 KiB until a read gives zero or less; a request without a
// body gives an empty vector. The stream arrives as a reference of our own, hence the unref.
std::vector<std::uint8_t> read_body(WebKitURISchemeRequest* request) {
  std::vector<std::uint8_t> body;
  GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
  if (!stream) return body;
  std::uint8_t chunk[65536];
  while (true) {
    gssize read = g_input_stream_read(stream, chunk, sizeof chunk, nullptr, nullptr);
    if (read <= 0) break;
    body.insert(body.end(), chunk, chunk + read);
  }
  g_object_unref(stream);
  return body;
}

bridge::HttpRequest to_request(WebKitURISchemeRequest* request) {
  bridge::HttpRequest plain;
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  plain.method = method ? method : "GET";
  plain.uri = webkit_uri_scheme_request_get_uri(request);
  if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
    // The callback runs within this call, so it can fill the local request's headers through a
    // plain pointer.
    soup_message_headers_foreach(
        headers,
        [](const char* name, const char* value, gpointer data) {
          static_cast<bridge::HttpHeaders*>(data)->emplace(name, value);
        },
        &plain.headers);
  }
  plain.body = read_body(request);
  return plain;
}

void on_ipc_request(WebKitURISchemeRequest* request, gpointer data) {
  auto& events = *static_cast<app::PlatformEvents*>(data);
  std::string label = label_of(webkit_uri_scheme_request_get_web_view(request));
  // The responder holds the request until the one answer is given; a request that gets none
  // (a wrong invoke key) is released unanswered.
  auto held = std::make_shared<GObjectPtr<WebKitURISchemeRequest>>(
      GObjectPtr<WebKitURISchemeRequest>::ref(request));
  events.on_ipc_request(label, to_request(request), [held](bridge::HttpResponse response) {
    finish_scheme_request(held->get(), std::move(response));
  });
}

}  // namespace

void register_ipc_scheme(WebKitWebContext* web_context, app::PlatformEvents& events) {
  std::string scheme(bridge::kIpcScheme);
  // The context keeps the bare address of the event sink and has no destroy callback for it, so
  // the sink must outlive the requests.
  webkit_web_context_register_uri_scheme(web_context, scheme.c_str(), on_ipc_request, &events,
                                         nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace zarv::gtk
