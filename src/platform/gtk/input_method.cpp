/*
 * Sets one environment variable for this process, unless it already has a value.
 */
#include "platform/gtk/input_method.hpp"

#include <glib.h>

namespace zarv::gtk {

void choose_input_method_key_mode() {
  g_setenv("IBUS_ENABLE_SYNC_MODE", "1", FALSE);
}

}  // namespace zarv::gtk
