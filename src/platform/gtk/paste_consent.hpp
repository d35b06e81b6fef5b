#pragma once

#include <webkit/webkit.h>

namespace zarv::gtk {

// Asks the person before a page of `web_view` reads the clipboard (navigator.clipboard.read and
// readText): a small popover with one "Paste" button shows at the pointer, or at the page's
// focused element when a key led to the read. Choosing it allows that one read; Escape, a click
// elsewhere, the window losing the focus or ten seconds passing deny it, so the page's promise
// always settles. A request made while one is shown is denied at once. The engine's default was a
// silent denial, so a page's own Paste could never work.
void ask_before_clipboard_reads(WebKitWebView* web_view);

}  // namespace zarv::gtk
