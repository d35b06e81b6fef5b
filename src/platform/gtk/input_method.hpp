#pragma once

namespace zarv::gtk {

// ibus's GTK 4 module (1.5.27, Debian 12's) waits for the input method's answer to each key in a
// main loop of its own, inside the web view's key handler. A key that arrives meanwhile is handled
// in that loop by the same key controller, which then drops the first key's event before the web
// view is done with it: GTK warns, and that key's editing command is lost. Asks the module to wait
// without a loop instead, which answers the keys one at a time in their order. A mode that the
// environment already names is kept. Call before the toolkit starts.
void choose_input_method_key_mode();

}  // namespace zarv::gtk
