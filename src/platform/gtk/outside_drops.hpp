#pragma once

#include <webkit/webkit.h>

namespace zarv::gtk {

// Claims every drag that comes from outside the program over the web view and refuses it, so
// that the engine never reads or acts on what was dragged in (a dropped file would otherwise
// replace the page). Drags that started in this program, such as the page's own drag and drop,
// still go to the engine.
void refuse_outside_drops(WebKitWebView* web_view);

}  // namespace zarv::gtk
