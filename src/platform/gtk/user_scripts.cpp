/*
 * Wraps script text in a WebKit user script that runs at document start and adds it to a content
 * manager, in the page's own world or in the shell's. The null lists set no URL limits, so a
 * script applies whatever the document's address.
 */
#include "platform/gtk/user_scripts.hpp"

namespace zarv::gtk {

void add_document_start_script(WebKitUserContentManager* scripts, const char* text, Frames frames) {
  WebKitUserScript* script =
      webkit_user_script_new(text,
                             frames == Frames::All ? WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES
                                                   : WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(scripts, script);
  // The manager keeps its own reference, so the one from creation is dropped.
  webkit_user_script_unref(script);
}

void add_shell_world_script(WebKitUserContentManager* scripts, const char* text) {
  WebKitUserScript* script = webkit_user_script_new_for_world(
      text, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
      kShellWorld, nullptr, nullptr);
  webkit_user_content_manager_add_script(scripts, script);
  webkit_user_script_unref(script);
}

}  // namespace zarv::gtk
