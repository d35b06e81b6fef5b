/*
 * Copies the script text into a std::string first, to have a null-terminated pointer for the call
 * that adds it.
 */
#include "platform/gtk/page_key_events.hpp"

#include <string>

#include "platform/gtk/platform_script_text.hpp"
#include "platform/gtk/user_scripts.hpp"

namespace zarv::gtk {

void mend_key_events_for_pages(WebKitUserContentManager* scripts) {
  const std::string text(script_text::key_events);
  add_document_start_script(scripts, text.c_str(), Frames::All);
}

}  // namespace zarv::gtk
