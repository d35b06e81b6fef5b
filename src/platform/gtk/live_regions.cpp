/*
 * Passes changes in the page's live regions on to the toolkit as announcements. A script added to
 * the shell's own script world posts messages to a handler registered in that same world, and the
 * signal callback turns their text and politeness into an announcement from the web view. With GTK
 * older than 4.14 the function is empty.
 */
#include "platform/gtk/live_regions.hpp"

#include <gtk/gtk.h>

#include <string>

#include "platform/gtk/platform_script_text.hpp"
#include "platform/gtk/user_scripts.hpp"

namespace zarv::gtk {

#if GTK_CHECK_VERSION(4, 14, 0)
namespace {

void on_live_region_changed(WebKitUserContentManager*, JSCValue* message, gpointer web_view) {
  if (!jsc_value_is_object(message)) return;
  // Each property comes back as a new reference, even when the page object lacks it. A missing
  // "assertive" is undefined, which converts to false and so gives medium priority.
  JSCValue* text = jsc_value_object_get_property(message, "text");
  JSCValue* assertive = jsc_value_object_get_property(message, "assertive");
  if (jsc_value_is_string(text)) {
    char* announced = jsc_value_to_string(text);
    gtk_accessible_announce(GTK_ACCESSIBLE(web_view), announced,
                            jsc_value_to_boolean(assertive)
                                ? GTK_ACCESSIBLE_ANNOUNCEMENT_PRIORITY_HIGH
                                : GTK_ACCESSIBLE_ANNOUNCEMENT_PRIORITY_MEDIUM);
    g_free(announced);
  }
  g_object_unref(assertive);
  g_object_unref(text);
}

}  // namespace

void announce_live_regions(WebKitWebView* web_view) {
  WebKitUserContentManager* scripts = webkit_web_view_get_user_content_manager(web_view);
  const std::string text(script_text::live_regions);
  add_shell_world_script(scripts, text.c_str());
  webkit_user_content_manager_register_script_message_handler(scripts, "liveRegion", kShellWorld);
  // Connecting through the object ends the connection when the web view goes, so the callback
  // never gets a dead view.
  g_signal_connect_object(scripts, "script-message-received::liveRegion",
                          G_CALLBACK(on_live_region_changed), web_view, GConnectFlags{});
}
#else
void announce_live_regions(WebKitWebView*) {}
#endif

}  // namespace zarv::gtk
