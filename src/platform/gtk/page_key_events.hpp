#pragma once

#include <webkit/webkit.h>

namespace zarv::gtk {

// Adds to `scripts` the document-start script through which every frame sees the engine's key
// events as browsers give them (scripts/key_events.js): Shift+Tab as the key "Tab" rather than
// "Unidentified", and the keys of non-Latin layouts with the key codes of the same keys on the US
// layout rather than 0.
void mend_key_events_for_pages(WebKitUserContentManager* scripts);

}  // namespace zarv::gtk
