/*
 * Wraps an in-memory response in WebKit's stream-based answer and finishes the request before
 * returning. Each local reference is dropped once the next object holds its own.
 */
#include "platform/gtk/scheme_response.hpp"

namespace zarv::gtk {

void finish_scheme_request(WebKitURISchemeRequest* request, bridge::HttpResponse response) {
  // The body moves to the heap without a copy, and the bytes object deletes it when its last
  // reference goes, which may be after this function returns.
  auto* owned = new std::vector<std::uint8_t>(std::move(response.body));
  GBytes* bytes = g_bytes_new_with_free_func(
      owned->data(), owned->size(),
      [](gpointer data) { delete static_cast<std::vector<std::uint8_t>*>(data); }, owned);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* answer =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  g_bytes_unref(bytes);
  g_object_unref(stream);

  webkit_uri_scheme_response_set_status(answer, static_cast<guint>(response.status), nullptr);
  // The page sees the content type only from the headers.
  SoupMessageHeaders* soup_headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  // Appending keeps repeated names as separate headers.
  for (const auto& [name, value] : response.headers) {
    soup_message_headers_append(soup_headers, name.c_str(), value.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(answer, soup_headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, answer);
  g_object_unref(answer);
}

}  // namespace zarv::gtk
