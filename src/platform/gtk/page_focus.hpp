#pragma once

#include <webkit/webkit.h>

namespace zarv::gtk {

// Each web view holds a hidden GtkTextView of the engine's, to which the engine hands every key
// press to learn its editing commands, and GTK's focus chain runs into it: a Tab or Shift+Tab
// past the page's last element, which the engine hands on to GTK, moved the keyboard focus there
// and the following keys were lost. Takes that view out of the focus chain, so that focus moving
// in the window comes back to the web view, and hides it from assistive technologies, where it
// showed as a focusable text beside the page that nobody could use.
void keep_focus_in_page(WebKitWebView* web_view);

}  // namespace zarv::gtk
