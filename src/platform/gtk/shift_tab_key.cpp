#include "platform/gtk/shift_tab_key.hpp"

#include <string>

#include "platform/gtk/platform_script_text.hpp"

namespace zarv::gtk {

void name_shift_tab_for_pages(WebKitUserContentManager* scripts) {
  const std::string text(script_text::shift_tab_key);
  WebKitUserScript* script =
      webkit_user_script_new(text.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(scripts, script);
  webkit_user_script_unref(script);
}

}  // namespace zarv::gtk
