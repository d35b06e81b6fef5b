/*
 * Answers a page script's request for the primary selection's text without blocking. The injected
 * script posts a message, on_selection_asked takes references and starts the read, and
 * on_selection_read replies with the text or an error and releases what was held. With no display,
 * the error goes back at once and no read starts.
 */
#include "platform/gtk/selection_paste.hpp"

#include <gtk/gtk.h>

#include <string>

#include "platform/gtk/platform_script_text.hpp"
#include "platform/gtk/user_scripts.hpp"

namespace zarv::gtk {
namespace {

// The signal detail in paste_primary_selection_for_pages spells out the same name; the two must
// match, or the messages reach no handler.
constexpr const char* kHandler = "selectionPaste";

// Holds one reference to each member, from on_selection_asked until on_selection_read releases
// them and deletes it.
struct PendingReply {
  WebKitScriptMessageReply* reply;
  JSCContext* context;
};

void on_selection_read(GObject* clipboard, GAsyncResult* result, gpointer data) {
  auto* pending = static_cast<PendingReply*>(data);
  if (char* text = gdk_clipboard_read_text_finish(GDK_CLIPBOARD(clipboard), result, nullptr)) {
    JSCValue* value = jsc_value_new_string(pending->context, text);
    webkit_script_message_reply_return_value(pending->reply, value);
    g_object_unref(value);
    g_free(text);
  } else {
    // A failed read and a selection without text both end here, as null.
    webkit_script_message_reply_return_error_message(pending->reply, "no text selected");
  }
  webkit_script_message_reply_unref(pending->reply);
  g_object_unref(pending->context);
  delete pending;
}

gboolean on_selection_asked(WebKitUserContentManager*, JSCValue* message,
                            WebKitScriptMessageReply* reply, gpointer) {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) {
    webkit_script_message_reply_return_error_message(reply, "no display");
    return TRUE;
  }
  auto* pending = new PendingReply{webkit_script_message_reply_ref(reply),
                                   JSC_CONTEXT(g_object_ref(jsc_value_get_context(message)))};
  gdk_clipboard_read_text_async(gdk_display_get_primary_clipboard(display), nullptr,
                                on_selection_read, pending);
  return TRUE;
}

}  // namespace

void paste_primary_selection_for_pages(WebKitUserContentManager* scripts) {
  const std::string text(script_text::selection_paste);
  add_shell_world_script(scripts, text.c_str());
  webkit_user_content_manager_register_script_message_handler_with_reply(scripts, kHandler,
                                                                         kShellWorld);
  g_signal_connect(scripts, "script-message-with-reply-received::selectionPaste",
                   G_CALLBACK(on_selection_asked), nullptr);
}

}  // namespace zarv::gtk
