#pragma once

#include <webkit/webkit.h>

#include <string>

#include "config/config.hpp"
#include "platform/gtk/glib_ptr.hpp"

namespace zarv::gtk {

// Where the application's own persistent web data lives: under the XDG data directory, named by the
// application identifier.
std::string application_data_dir(const std::string& app_identifier);

// The network session (cookies, storage, caches) a web view built from this record uses: a
// non-persistent one for incognito, a separate persistent one for a data store identifier, and
// otherwise the application's own under the XDG data and cache directories.
GObjectPtr<WebKitNetworkSession> web_data_store(const std::string& app_identifier,
                                                const app::WindowConfig& record);

}  // namespace zarv::gtk
