#pragma once

namespace zarv::gtk {

// GTK opens its interactive inspector on Ctrl+Shift+I and Ctrl+Shift+D in any of its windows.
// The shell carries no developer tools: from this call on, those keys do nothing in GTK and go on
// to the page like any other key. Call once GTK is initialised.
void keep_debug_keys_for_pages();

}  // namespace zarv::gtk
