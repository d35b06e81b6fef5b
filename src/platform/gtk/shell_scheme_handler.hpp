#pragma once

#include <webkit/webkit.h>

#include "config/assets.hpp"

namespace zarv::gtk {

// Registers the shell's own scheme on the web context, served from the asset table. The table
// must outlive the context.
void register_shell_scheme(WebKitWebContext* web_context, const app::AssetTable& assets);

}  // namespace zarv::gtk
