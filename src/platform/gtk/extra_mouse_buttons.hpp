#pragma once

#include <webkit/webkit.h>

namespace zarv::gtk {

// Turns presses and releases of the back and forward mouse buttons (GDK buttons 8 and 9) over the
// web view into mouse events for the page, which then go back or forward in its history. Other
// buttons keep their default handling.
void attach_extra_mouse_buttons(WebKitWebView* web_view);

}  // namespace zarv::gtk
