/*
 * Decides once per process whether GL runs on the CPU and applies that answer to the toolkit's
 * renderer, the engine's settings and the page scripts. The three public functions share the
 * cached result, so they agree even if the environment changes between calls.
 */
#include "platform/gtk/software_drawing.hpp"

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/gtk/platform_script_text.hpp"
#include "platform/gtk/user_scripts.hpp"

namespace zarv::gtk {

namespace {

bool has_render_node() {
  // With an error_code nothing throws here: a missing or unreadable /dev/dri ends the loop and
  // counts as no GPU.
  std::error_code error;
  for (std::filesystem::directory_iterator it("/dev/dri", error), end; !error && it != end;
       it.increment(error)) {
    if (it->path().filename().string().starts_with("renderD")) return true;
  }
  return false;
}

bool gl_forced_to_software() {
  const char* value = g_getenv("LIBGL_ALWAYS_SOFTWARE");
  // Unset, empty, "0" and "false" mean no; the match is case-sensitive, so "False" means yes.
  return value && *value && std::string_view(value) != "0" && std::string_view(value) != "false";
}

bool gl_draws_in_software() {
  static const bool software = !has_render_node() || gl_forced_to_software();
  return software;
}

}  // namespace

void choose_toolkit_renderer() {
  if (gl_draws_in_software()) g_setenv("GSK_RENDERER", "cairo", FALSE);
}

void choose_page_drawing(WebKitSettings* settings) {
  if (!gl_draws_in_software()) return;
  webkit_settings_set_hardware_acceleration_policy(settings,
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
}

void keep_page_drawing_current(WebKitUserContentManager* scripts) {
  if (!gl_draws_in_software()) return;
  const std::string text(script_text::webgl_frames);
  add_document_start_script(scripts, text.c_str(), Frames::All);
}

}  // namespace zarv::gtk
