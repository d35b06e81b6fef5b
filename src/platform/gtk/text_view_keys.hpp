#pragma once

namespace zarv::gtk {

// The engine learns its editing commands by handing each key press to a hidden GtkTextView of its
// own, so GtkTextView's keys that act on the view itself act on that hidden one: F7 turns its
// caret on (and GTK then aborts in the caret's blink), Ctrl+. and Ctrl+; open the emoji chooser,
// Shift+F10 and Menu its context menu, each over the page and taking the next keys. From this call
// on those keys do nothing in the process's text views and reach the page like any other key.
// Call once GTK is initialised.
void keep_text_view_keys_for_pages();

}  // namespace zarv::gtk
