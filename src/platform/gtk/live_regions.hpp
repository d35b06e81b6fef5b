#pragma once

#include <webkit/webkit.h>

namespace zarv::gtk {

// Announces to assistive technologies, through the toolkit (GTK 4.14 and later), the text that
// appears in the page's live regions, with their politeness: the engine signals no change of such
// a region, so a screen reader would not hear it (scripts/live_regions.js). Older toolkits cannot
// announce, and nothing is added. Call before the page loads.
void announce_live_regions(WebKitWebView* web_view);

}  // namespace zarv::gtk
