#pragma once

#include <gtk/gtk.h>

namespace zarv::gtk {

// The menu's keys in every keyboard layout: where the layout's own character of a key has no
// accelerator because it is no Latin one (Shift+Ctrl+C is Shift+Ctrl+С in a Russian layout), the
// key counts as the one in its place on the US layout, as browsers and GNOME's terminal take it.
void match_shortcuts_in_every_layout(GtkWindow* window);

}  // namespace zarv::gtk
