#pragma once

namespace zarv::gtk {

// In GTK 4.18 the items of a menu built from a model hide their labels from assistive technologies
// and have no name of their own, so a screen reader says only "menu item" (GTK 4.8 names them by
// their labels). From this call on, every menu of the process, the page's context menu too, names
// each of its items where GTK hides its label, when the menu is shown, after the text the item
// shows. Call once GTK is initialised.
void name_menu_items_for_assistive_technologies();

}  // namespace zarv::gtk
