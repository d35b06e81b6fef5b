#pragma once

#include <webkit/webkit.h>

#include "app/platform.hpp"

namespace zarv::gtk {

// Registers the "ipc" scheme on the web context: each request is handed to the shell as a plain
// request and finished with the one response the shell gives it.
void register_ipc_scheme(WebKitWebContext* web_context, app::PlatformEvents& events);

}  // namespace zarv::gtk
