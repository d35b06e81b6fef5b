#pragma once

#include <webkit/webkit.h>

namespace zarv::gtk {

// Adds to `scripts` the document-start script through which every frame sees Shift+Tab as the key
// "Tab" rather than the engine's "Unidentified" (see scripts/shift_tab_key.js).
void name_shift_tab_for_pages(WebKitUserContentManager* scripts);

}  // namespace zarv::gtk
