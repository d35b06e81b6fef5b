#pragma once

#include <webkit/webkit.h>

namespace zarv::gtk {

// Adds to `scripts` the document-start scripts through which every frame sees the engine's key
// events as browsers give them: Shift+Tab as the key "Tab" rather than "Unidentified"
// (scripts/shift_tab_key.js), and the keys of non-Latin layouts with the key codes of the same
// keys on the US layout rather than 0 (scripts/key_codes.js).
void mend_key_events_for_pages(WebKitUserContentManager* scripts);

}  // namespace zarv::gtk
