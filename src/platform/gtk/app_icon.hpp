#pragma once

#include <gio/gio.h>

namespace zarv::gtk {

// Gives every window the icon installed under the application's identifier, looked up in the icon
// theme and in the icons folder that sits beside the executable (../share/icons).
void use_application_icon(GApplication* application);

}  // namespace zarv::gtk
