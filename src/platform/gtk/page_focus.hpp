#pragma once

#include <gtk/gtk.h>
#include <webkit/webkit.h>

namespace zarv::gtk {

// Each web view holds a hidden GtkTextView of the engine's, to which the engine hands every key
// press to learn its editing commands, and GTK's focus chain runs into it: a Tab or Shift+Tab
// past the page's last element, which the engine hands on to GTK, moved the keyboard focus there
// and the following keys were lost. Takes that view out of the focus chain, so that focus moving
// in the window comes back to the web view, and hides it from assistive technologies, where it
// showed as a focusable text beside the page that nobody could use.
void keep_focus_in_page(WebKitWebView* web_view);

// Remembers that `window` shows `web_view`, its page.
void set_page_of(GtkWindow* window, WebKitWebView* web_view);

// Gives the keyboard back to the page of `window`, which the engine then hands to the element
// that had it in the page, and returns that page (null if the window has none). A menu or
// popover that takes the keyboard leaves it nowhere when it closes, so each gives it back so.
WebKitWebView* give_keyboard_to_page(GtkWindow* window);

}  // namespace zarv::gtk
