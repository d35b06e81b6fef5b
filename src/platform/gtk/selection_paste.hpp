#pragma once

#include <webkit/webkit.h>

namespace zarv::gtk {

// Makes a middle click paste the primary selection into pages that take the pasted text from the
// paste event (see scripts/selection_paste.js), as it does into a plain text field.
void paste_primary_selection_for_pages(WebKitUserContentManager* scripts);

}  // namespace zarv::gtk
