/*
 * Picks where a web view's cookies, storage and caches live and builds the network session for it.
 * The record decides between a session in memory, a store of its own and the application's shared
 * store; each session passes through without_downloads() before it is returned.
 */
#include "platform/gtk/web_data_store.hpp"

#include <cstdio>

#include "platform/gtk/web_view_policies.hpp"

namespace zarv::gtk {
namespace {

// Writes the bytes in array order as lower-case hex, grouped 4-2-2-2-6; 32 digits, 4 hyphens and
// the NUL fill the 37 chars.
std::string uuid_text(const std::array<std::uint8_t, 16>& bytes) {
  char text[37];
  std::snprintf(text, sizeof text,
                "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", bytes[0],
                bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8],
                bytes[9], bytes[10], bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
  return text;
}

// g_build_filename stops at the first null, so an empty `b` simply ends the path after `a`.
std::string join(const char* base, const std::string& a, const std::string& b = {}) {
  gchar* path = g_build_filename(base, a.c_str(), b.empty() ? nullptr : b.c_str(), nullptr);
  std::string result = path;
  g_free(path);
  return result;
}

}  // namespace

namespace {

GObjectPtr<WebKitNetworkSession> without_downloads(WebKitNetworkSession* session) {
  refuse_downloads(session);
  return GObjectPtr(session);
}

}  // namespace

std::string application_data_dir(const std::string& app_identifier) {
  return join(g_get_user_data_dir(), app_identifier);
}

GObjectPtr<WebKitNetworkSession> web_data_store(const std::string& app_identifier,
                                                const app::WindowConfig& record) {
  // Incognito is tested first, so a data store identifier in the same record has no effect.
  if (record.incognito) return without_downloads(webkit_network_session_new_ephemeral());

  std::string data_dir = application_data_dir(app_identifier);
  std::string cache_dir = join(g_get_user_cache_dir(), app_identifier);
  // An identified store nests inside the application's directories, as
  // <data>/<app>/data-stores/<uuid>, and likewise for the cache.
  if (record.data_store_identifier) {
    std::string store = uuid_text(*record.data_store_identifier);
    data_dir = join(data_dir.c_str(), "data-stores", store);
    cache_dir = join(cache_dir.c_str(), "data-stores", store);
  }
  WebKitNetworkSession* session = webkit_network_session_new(data_dir.c_str(), cache_dir.c_str());
  // Cookies are kept in memory unless the session is told where to store them.
  webkit_cookie_manager_set_persistent_storage(webkit_network_session_get_cookie_manager(session),
                                               join(data_dir.c_str(), "cookies.sqlite").c_str(),
                                               WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  return without_downloads(session);
}

}  // namespace zarv::gtk
