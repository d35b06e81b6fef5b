/*
 * Connects a web view's signals to the shell's rules: which navigations go ahead, what the context
 * menu offers, how dialogs, permissions and file choosers are answered, and how a dead page
 * process is brought back. attach_web_view_policies() hangs a WebViewState on the view, and the
 * handlers that need the label, window or event sink look it up there. Messages from the
 * web-process extension also arrive here, are split into URL and text, and go to the event sink
 * with a responder that carries the answer back.
 */
#include "platform/gtk/web_view_policies.hpp"

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gtk/glib_ptr.hpp"
#include "platform/gtk/web_process/port_wire.hpp"

namespace zarv::gtk {
namespace {

// One per web view, owned by the view's "zarv-state" data and deleted by free_state(). `events`
// and `window` are borrowed, so both must stay valid for as long as the handlers can run.
struct WebViewState {
  std::string label;
  std::string window_origin;
  app::PlatformEvents* events;
  GtkWindow* window;
  // Page process recovery: when the process ends again soon after a reload, the next reload
  // waits, doubling up to a limit, so a page that kills its process at once cannot spin.
  std::chrono::steady_clock::time_point last_reload{};
  // Process ends in a row that each came soon after a reload; one that did not sets it back to 0.
  int quick_crashes = 0;
  // The timer's source id, or 0 when no reload is waiting.
  guint pending_reload = 0;
};

constexpr auto kQuickCrash = std::chrono::seconds(5);
constexpr int kMaxReloadDelayMs = 30000;

// Gives null for a view that attach_web_view_policies() has not been called on.
WebViewState* state_of(WebKitWebView* web_view) {
  return static_cast<WebViewState*>(g_object_get_data(G_OBJECT(web_view), "zarv-state"));
}

// The disposition type is compared without regard to case. It is read only when the header parsed,
// and g_free accepts the null left otherwise. A response without HTTP headers is no attachment.
bool is_attachment(WebKitURIResponse* response) {
  SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response);
  if (!headers) return false;
  char* disposition = nullptr;
  bool attachment = soup_message_headers_get_content_disposition(headers, &disposition, nullptr) &&
                    g_ascii_strcasecmp(disposition, "attachment") == 0;
  g_free(disposition);
  return attachment;
}

// TRUE tells the engine that the decision has been made here; FALSE leaves it to the engine's
// default handling, which lets the load go on.
gboolean on_decide_policy(WebKitWebView* web_view, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer) {
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
      WebKitURIRequest* request = webkit_navigation_action_get_request(
          webkit_navigation_policy_decision_get_navigation_action(navigation));
      WebViewState* state = state_of(web_view);
      if (!state->events->allow_navigation(state->label, webkit_uri_request_get_uri(request))) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
      }
      return FALSE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      // No new windows: links and forms that target one do nothing.
      webkit_policy_decision_ignore(decision);
      return TRUE;
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
      auto* response_decision = WEBKIT_RESPONSE_POLICY_DECISION(decision);
      WebKitURIResponse* response = webkit_response_policy_decision_get_response(response_decision);
      // The engine would turn these into downloads; the page stays as it was instead.
      if (is_attachment(response) ||
          !webkit_response_policy_decision_is_mime_type_supported(response_decision)) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
      }
      return FALSE;
    }
    default:
      return FALSE;
  }
}

GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) {
  return nullptr;  // window.open gives the page null
}

// The engine's context menu items whose action the shell refuses: new windows and downloads.
bool is_refused(WebKitContextMenuAction action) {
  switch (action) {
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_FRAME_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_VIDEO_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_AUDIO_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK:
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK:
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_VIDEO_TO_DISK:
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_AUDIO_TO_DISK:
      return true;
    default:
      return false;
  }
}

// Removes the refused items, the submenus left empty, and then every separator that would lead,
// trail or follow another.
void remove_refused_items(WebKitContextMenu* menu) {
  // Removing an item changes the menu's list, so each pass walks a copy.
  GList* items = g_list_copy(webkit_context_menu_get_items(menu));
  // Submenus are cleaned before their parent item is judged. A submenu holding just "open link in
  // new window" is emptied by the inner call, its count is then 0, and the parent goes too.
  for (GList* i = items; i; i = i->next) {
    auto* item = WEBKIT_CONTEXT_MENU_ITEM(i->data);
    WebKitContextMenu* submenu = webkit_context_menu_item_get_submenu(item);
    if (submenu) remove_refused_items(submenu);
    if (is_refused(webkit_context_menu_item_get_stock_action(item)) ||
        (submenu && webkit_context_menu_get_n_items(submenu) == 0)) {
      webkit_context_menu_remove(menu, item);
    }
  }
  g_list_free(items);

  items = g_list_copy(webkit_context_menu_get_items(menu));
  // Keeps a separator only after a kept item that is not one. For separator, A, separator,
  // separator, B, separator, the loop drops the first and the third separator; the last is still
  // kept, since what follows it is not known yet, and is removed after the loop, leaving A,
  // separator, B.
  WebKitContextMenuItem* last_kept = nullptr;
  for (GList* i = items; i; i = i->next) {
    auto* item = WEBKIT_CONTEXT_MENU_ITEM(i->data);
    if (webkit_context_menu_item_is_separator(item) &&
        (!last_kept || webkit_context_menu_item_is_separator(last_kept))) {
      webkit_context_menu_remove(menu, item);
    } else {
      last_kept = item;
    }
  }
  if (last_kept && webkit_context_menu_item_is_separator(last_kept)) {
    webkit_context_menu_remove(menu, last_kept);
  }
  g_list_free(items);
}

gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, WebKitHitTestResult*, gpointer) {
  remove_refused_items(menu);
  return webkit_context_menu_get_n_items(menu) == 0;  // nothing left: no menu is shown
}

// Returning TRUE keeps the engine from showing a dialog of its own, so the page's script gets its
// answer without the user seeing anything.
gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer) {
  switch (webkit_script_dialog_get_dialog_type(dialog)) {
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
      webkit_script_dialog_confirm_set_confirmed(dialog, FALSE);
      break;
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
      // Nothing is asked, so a page cannot keep itself from being left.
      webkit_script_dialog_confirm_set_confirmed(dialog, TRUE);
      break;
    default:
      break;  // alert returns at once; prompt, with no text set, gives null
  }
  return TRUE;
}

gboolean on_permission_request(WebKitWebView*, WebKitPermissionRequest* request, gpointer) {
  // Capture requests made through getUserMedia are granted with no prompt.
  if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
    webkit_permission_request_allow(request);
    return TRUE;
  }
  return FALSE;  // the engine's default: denied
}

// Hands the chosen files to the page, or tells it that nothing was chosen.
void answer_file_chooser(WebKitFileChooserRequest* request, GListModel* files) {
  std::vector<char*> paths;
  // A null list, which is what a cancelled dialog gives, skips the loop and ends in the cancel
  // below.
  for (guint i = 0; files && i < g_list_model_get_n_items(files); ++i) {
    auto* file = G_FILE(g_list_model_get_item(files, i));
    // A file without a local path gives null and is left out; if no chosen file has one, the
    // request is cancelled.
    if (char* path = g_file_get_path(file)) paths.push_back(path);
    g_object_unref(file);
  }
  if (paths.empty()) {
    webkit_file_chooser_request_cancel(request);
    return;
  }
  // The engine expects a null-terminated array. The terminator goes in after the empty check,
  // which it would otherwise defeat, and g_free ignores it in the clean-up.
  paths.push_back(nullptr);
  webkit_file_chooser_request_select_files(request, paths.data());
  std::for_each(paths.begin(), paths.end(), g_free);
}

#if GTK_CHECK_VERSION(4, 10, 0)
// Ends what show_file_chooser() began and drops the request reference taken there. On cancel or
// error the finish calls return null, so `files` stays null and the page is told that nothing was
// chosen.
void on_files_chosen(GObject* dialog, GAsyncResult* result, gpointer data) {
  auto* request = static_cast<WebKitFileChooserRequest*>(data);
  GListModel* files = nullptr;
  if (webkit_file_chooser_request_get_select_multiple(request)) {
    files = gtk_file_dialog_open_multiple_finish(GTK_FILE_DIALOG(dialog), result, nullptr);
  } else if (GFile* file = gtk_file_dialog_open_finish(GTK_FILE_DIALOG(dialog), result, nullptr)) {
    // A single file is put in a list so that both modes share answer_file_chooser(). The list
    // takes its own reference, hence the unref of `file`.
    GListStore* one = g_list_store_new(G_TYPE_FILE);
    g_list_store_append(one, file);
    g_object_unref(file);
    files = G_LIST_MODEL(one);
  }
  answer_file_chooser(request, files);
  if (files) g_object_unref(files);
  g_object_unref(request);
}

void show_file_chooser(GtkWindow* window, WebKitFileChooserRequest* request, bool multiple) {
  GtkFileDialog* dialog = gtk_file_dialog_new();
  gtk_file_dialog_set_title(dialog, multiple ? "Open Files" : "Open File");
  gtk_file_dialog_set_accept_label(dialog, "_Open");
  gtk_file_dialog_set_modal(dialog, TRUE);
  if (GtkFileFilter* filter = webkit_file_chooser_request_get_mime_types_filter(request)) {
    GListStore* filters = g_list_store_new(GTK_TYPE_FILE_FILTER);
    g_list_store_append(filters, filter);
    gtk_file_dialog_set_filters(dialog, G_LIST_MODEL(filters));
    gtk_file_dialog_set_default_filter(dialog, filter);
    g_object_unref(filters);
  }
  if (multiple) {
    // The dialog answers after this function and the signal handler have returned, so the request
    // needs a reference of its own until on_files_chosen() runs.
    gtk_file_dialog_open_multiple(dialog, window, nullptr, on_files_chosen, g_object_ref(request));
  } else {
    gtk_file_dialog_open(dialog, window, nullptr, on_files_chosen, g_object_ref(request));
  }
  g_object_unref(dialog);  // the running dialog keeps itself until it answers
}
#else
// GTK before 4.10 has no GtkFileDialog; its native file chooser is the same dialog there.
void on_file_chooser_response(GtkNativeDialog* dialog, int response, gpointer data) {
  auto* request = static_cast<WebKitFileChooserRequest*>(data);
  GListModel* files = response == GTK_RESPONSE_ACCEPT
                          ? gtk_file_chooser_get_files(GTK_FILE_CHOOSER(dialog))
                          : nullptr;
  answer_file_chooser(request, files);
  if (files) g_object_unref(files);
  g_object_unref(request);
  // Drops the reference from gtk_file_chooser_native_new(), which was held this long because GTK
  // does not keep a native dialog alive by itself.
  g_object_unref(dialog);
}

void show_file_chooser(GtkWindow* window, WebKitFileChooserRequest* request, bool multiple) {
  GtkFileChooserNative* chooser =
      gtk_file_chooser_native_new(multiple ? "Open Files" : "Open File", window,
                                  GTK_FILE_CHOOSER_ACTION_OPEN, "_Open", "_Cancel");
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
  gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(chooser), multiple);
  if (GtkFileFilter* filter = webkit_file_chooser_request_get_mime_types_filter(request)) {
    gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(chooser), filter);
  }
  // The extra reference keeps the request alive until the response handler has answered it.
  g_signal_connect(chooser, "response", G_CALLBACK(on_file_chooser_response),
                   g_object_ref(request));
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}
#endif

gboolean on_run_file_chooser(WebKitWebView* web_view, WebKitFileChooserRequest* request, gpointer) {
  if (!g_main_context_is_owner(g_main_context_default()))
    return TRUE;  // ignored off the main thread
  show_file_chooser(state_of(web_view)->window, request,
                    webkit_file_chooser_request_get_select_multiple(request));
  return TRUE;
}

// Runs both as the timer's callback and as a direct call for an immediate reload. The id is
// cleared first because the source ends with this call: a stale id would make later process ends
// be ignored and free_state() remove a source that is gone.
gboolean reload_now(gpointer data) {
  auto* web_view = static_cast<WebKitWebView*>(data);
  WebViewState* state = state_of(web_view);
  state->pending_reload = 0;
  state->last_reload = std::chrono::steady_clock::now();
  webkit_web_view_reload(web_view);
  return G_SOURCE_REMOVE;
}

void on_web_process_terminated(WebKitWebView* web_view, WebKitWebProcessTerminationReason,
                               gpointer) {
  WebViewState* state = state_of(web_view);
  // A reload already waiting will bring the page back, so a second one is not scheduled.
  if (!state || state->pending_reload) return;
  // A zero time point means that this view has never been reloaded here, so the first process end
  // is never quick.
  bool quick = state->last_reload.time_since_epoch().count() != 0 &&
               std::chrono::steady_clock::now() - state->last_reload < kQuickCrash;
  state->quick_crashes = quick ? state->quick_crashes + 1 : 0;
  if (state->quick_crashes == 0) {
    reload_now(web_view);
    return;
  }
  // The wait is 1000 ms at the first quick end, then 2000, 4000, 8000 and 16000; the sixth would
  // give 32000 and is cut to 30000. The inner limit of 6 also keeps the shift from overflowing
  // when the count grows large.
  int delay = std::min(kMaxReloadDelayMs, 500 << std::min(state->quick_crashes, 6));
  // The timer holds a bare pointer to the view; free_state() removes it so that it cannot fire
  // after the view has gone.
  state->pending_reload = g_timeout_add(static_cast<guint>(delay), reload_now, web_view);
}

// The reply to one message of the web-process extension: the answer goes back in it, and the
// extension hands it to the document that posted. A message released unanswered tells the
// extension that nothing comes. An answer is one string (port_wire.hpp).
bridge::PortResponder reply_to(WebKitUserMessage* message) {
  // Copies of the responder share this one hold on the message, which is let go with the last
  // copy.
  auto held =
      std::make_shared<GObjectPtr<WebKitUserMessage>>(GObjectPtr<WebKitUserMessage>::ref(message));
  return [held](const bridge::PortAnswer& answer) {
    // The kind's character comes first, then the id, a space and the text: id 7 with text `true`
    // ends in "7 true". A console error belongs to no callback and so has no id.
    auto* wire = new std::string(1, static_cast<char>(answer.kind));
    if (answer.kind != bridge::PortAnswer::Kind::ConsoleError) *wire += std::to_string(answer.id);
    // The two extra bytes are the space and the NUL. The NUL is appended explicitly because the
    // variant is built from size(), which does not count the string's implicit one.
    wire->reserve(wire->size() + answer.text.size() + 2);
    wire->append(1, ' ').append(answer.text).append(1, '\0');
    // The text is the shell's own UTF-8, so the variant takes it as it is.
    webkit_user_message_send_reply(
        held->get(),
        webkit_user_message_new(port_wire::kMessageName, port_wire::owned_string_variant(wire)));
  };
}

// Messages the web-process extension sends for the main frame's window.ipc.postMessage: the
// posting document's URL, a line feed and the message.
gboolean on_user_message(WebKitWebView* web_view, WebKitUserMessage* message, gpointer) {
  // Messages of other names are left to other handlers. From here on TRUE is returned even for
  // malformed input, which is dropped without a reply.
  if (g_strcmp0(webkit_user_message_get_name(message), port_wire::kMessageName) != 0) {
    return FALSE;
  }
  GVariant* parameters = webkit_user_message_get_parameters(message);
  if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE_STRING)) return TRUE;
  gsize length = 0;
  const char* text = g_variant_get_string(parameters, &length);
  // The views point into the message's own data, so they hold only as long as the message does.
  std::string_view wire(text, length);
  // Splits at the first line feed, so further ones stay in the message. A document with an opaque
  // origin posts an empty URL: "\nhello" gives "" and "hello".
  std::size_t end_of_url = wire.find('\n');
  if (end_of_url == std::string_view::npos) return TRUE;
  WebViewState* state = state_of(web_view);
  state->events->on_port_message(state->label, wire.substr(0, end_of_url),
                                 wire.substr(end_of_url + 1), reply_to(message));
  return TRUE;
}

// Runs when the view drops its data, normally as it is destroyed.
void free_state(gpointer data) {
  auto* state = static_cast<WebViewState*>(data);
  if (state->pending_reload) g_source_remove(state->pending_reload);
  delete state;
}

void on_download_started(WebKitNetworkSession*, WebKitDownload* download, gpointer) {
  webkit_download_cancel(download);
}

}  // namespace

void attach_web_view_policies(WebKitWebView* web_view, GtkWindow* window, std::string label,
                              std::string window_origin, app::PlatformEvents& events) {
  // The state is set before any signal is connected, since handlers such as on_decide_policy() use
  // it without a null check.
  g_object_set_data_full(
      G_OBJECT(web_view), "zarv-state",
      new WebViewState{std::move(label), std::move(window_origin), &events, window}, free_state);
  g_signal_connect(web_view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
  g_signal_connect(web_view, "create", G_CALLBACK(on_create), nullptr);
  g_signal_connect(web_view, "context-menu", G_CALLBACK(on_context_menu), nullptr);
  g_signal_connect(web_view, "script-dialog", G_CALLBACK(on_script_dialog), nullptr);
  g_signal_connect(web_view, "permission-request", G_CALLBACK(on_permission_request), nullptr);
  g_signal_connect(web_view, "run-file-chooser", G_CALLBACK(on_run_file_chooser), nullptr);
  g_signal_connect(web_view, "web-process-terminated", G_CALLBACK(on_web_process_terminated),
                   nullptr);
  g_signal_connect(web_view, "user-message-received", G_CALLBACK(on_user_message), nullptr);
}

// Falls back to "null", the way an opaque origin is serialised, for a null view or one without
// state.
std::string window_origin_of(WebKitWebView* web_view) {
  WebViewState* state = web_view ? state_of(web_view) : nullptr;
  return state ? state->window_origin : "null";
}

// An empty label stands for a null view or one without state.
std::string label_of(WebKitWebView* web_view) {
  WebViewState* state = web_view ? state_of(web_view) : nullptr;
  return state ? state->label : std::string();
}

// Works on the session, so it covers downloads however they start, including those that never
// reach the response check in on_decide_policy().
void refuse_downloads(WebKitNetworkSession* session) {
  g_signal_connect(session, "download-started", G_CALLBACK(on_download_started), nullptr);
}

}  // namespace zarv::gtk
