/*
 * Registers the embedded Shift+Tab script text with the content manager so that it runs in
 * sub-frames as well as the main frame.
 */
#include "platform/gtk/shift_tab_key.hpp"

#include <string>

#include "platform/gtk/platform_script_text.hpp"
#include "platform/gtk/user_scripts.hpp"

namespace zarv::gtk {

void name_shift_tab_for_pages(WebKitUserContentManager* scripts) {
  const std::string text(script_text::shift_tab_key);
  add_document_start_script(scripts, text.c_str(), Frames::All);
}

}  // namespace zarv::gtk
