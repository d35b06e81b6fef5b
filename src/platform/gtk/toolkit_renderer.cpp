#include "platform/gtk/toolkit_renderer.hpp"

#include <glib.h>

#include <filesystem>
#include <string_view>
#include <system_error>

namespace zarv::gtk {

namespace {

// A GPU that Mesa or a vendor's driver can draw with shows as a DRM render node.
bool has_render_node() {
  std::error_code error;
  for (std::filesystem::directory_iterator it("/dev/dri", error), end; !error && it != end;
       it.increment(error)) {
    if (it->path().filename().string().starts_with("renderD")) return true;
  }
  return false;
}

bool gl_forced_to_software() {
  const char* value = g_getenv("LIBGL_ALWAYS_SOFTWARE");
  return value && *value && std::string_view(value) != "0" && std::string_view(value) != "false";
}

}  // namespace

void choose_toolkit_renderer() {
  if (g_getenv("GSK_RENDERER")) return;
  if (has_render_node() && !gl_forced_to_software()) return;
  g_setenv("GSK_RENDERER", "cairo", FALSE);
}

}  // namespace zarv::gtk
