// The floor the shell is measured against: a GTK window holding a web view with the shell's web
// view settings and a persistent network session, one custom scheme ("bench") that answers at
// once, and one script message handler ("ipc") answered by evaluating a script. Nothing else.
//
//   zarv-bench-baseline URL [--exit-at-load] [--shell-form EXTENSIONS_DIR]
//                           [--extensions EXTENSIONS_DIR] [--menu-bar]
//
// With --shell-form it takes requests in the form the shell's transports have, with none of the
// shell's own work: the scheme handler reads the request's headers and answers with the shell's
// response headers, and messages come from the shell's web-process extension (`window.ipc`)
// instead of the script message handler, answered in the reply as the shell answers them. The
// refusal is an error answer there, as it is in the shell, so the page's promise rejects. That is
// the engine's floor for that form. --extensions loads the web-process extensions of a directory
// and changes nothing else. --menu-bar puts GTK's menu bar above the web view, with the titles and
// items of the shell's menus and their key equivalents (the items do nothing): the toolkit's own
// cost of a menu bar, apart from the shell's.
//
// It writes "load-finished <monotonic nanoseconds>" to standard output at the first finished page
// load and ends on a line "quit" on standard input (or at that load with --exit-at-load).
#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <map>
#include <string>

#include "answer_data.hpp"
#include "load_stamp.hpp"

namespace {

// The shell's answer to a refused command, so that both answers have the same size.
constexpr char kRefusal[] = "\"Command plugin:window|set_title not allowed by ACL\"";
// Above this size a port answer goes to JSON.parse as a string, which the page reads much faster
// than a literal (the shell does the same).
constexpr std::size_t kJsonParseThreshold = 10240;

GMainLoop* loop = nullptr;
bool exit_at_load = false;
bool shell_form = false;
std::map<std::size_t, std::string> answers;

const std::string& answer_of(std::size_t size) {
  auto answer = answers.find(size);
  if (answer == answers.end()) answer = answers.emplace(size, zarv::bench::answer_data(size)).first;
  return answer->second;
}

// bench://localhost/rt answers the refusal text; bench://localhost/data/<size> the data.
void on_scheme_request(WebKitURISchemeRequest* request, gpointer) {
  if (GInputStream* body = webkit_uri_scheme_request_get_http_body(request)) {
    char chunk[65536];
    while (g_input_stream_read(body, chunk, sizeof chunk, nullptr, nullptr) > 0) {
    }
    g_object_unref(body);
  }
  const char* path = webkit_uri_scheme_request_get_path(request);
  if (shell_form) {
    // What the shell must read from every request.
    SoupMessageHeaders* sent = webkit_uri_scheme_request_get_http_headers(request);
    for (const char* name :
         {"Content-Type", "Origin", "Zarv-Callback", "Zarv-Error", "Zarv-Invoke-Key"}) {
      if (!soup_message_headers_get_one(sent, name)) std::abort();
    }
  }
  GBytes* bytes;
  bool data = g_str_has_prefix(path, "/data/");
  if (data) {
    const std::string& text = answer_of(std::strtoull(path + 6, nullptr, 10));
    bytes = g_bytes_new(text.data(), text.size());
  } else {
    bytes = g_bytes_new_static(kRefusal, sizeof kRefusal - 1);
  }
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_status(response, 200, nullptr);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", "application/json");
  soup_message_headers_append(headers, "Access-Control-Allow-Origin", "*");
  if (shell_form) {
    soup_message_headers_append(headers, "Zarv-Response", data ? "ok" : "error");
    soup_message_headers_append(headers, "Access-Control-Expose-Headers", "Zarv-Response");
  }
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

// A message is "<id> rt" or "<id> data <size>"; the answer calls window.__benchAnswer(id, value).
void answer_message(WebKitWebView* web_view, const char* message) {
  char* end = nullptr;
  unsigned long long id = std::strtoull(message, &end, 10);
  std::string script = "window.__benchAnswer(" + std::to_string(id) + ", ";
  if (g_str_has_prefix(end, " data ")) {
    const std::string& text = answer_of(std::strtoull(end + 6, nullptr, 10));
    if (text.size() > kJsonParseThreshold) {
      script += "JSON.parse('";
      script += text;  // the data has no quote, backslash or line break to escape
      script += "')";
    } else {
      script += text;
    }
  } else {
    script += kRefusal;
  }
  script += ")";
  webkit_web_view_evaluate_javascript(web_view, script.data(), static_cast<gssize>(script.size()),
                                      nullptr, nullptr, nullptr, nullptr, nullptr);
}

void on_script_message(WebKitUserContentManager*, JSCValue* value, gpointer web_view) {
  char* message = jsc_value_to_string(value);
  answer_message(WEBKIT_WEB_VIEW(web_view), message);
  g_free(message);
}

// The shell's extension sends the document's URL, a line feed and the message, which is the
// shell's invoke JSON, whose callback member is the id to answer, or its error member for the
// refusal. The answer goes back in the reply, in the shell's form for a JSON answer:
// "j<id> <JSON text>", whose value the extension hands to the page's runCallback.
gboolean on_user_message(WebKitWebView*, WebKitUserMessage* message, gpointer) {
  const char* text = g_variant_get_string(webkit_user_message_get_parameters(message), nullptr);
  const char* data = std::strstr(text, "\"size\":");
  const char* member = data ? "\"callback\":" : "\"error\":";
  const char* id = std::strstr(text, member);
  if (!id) std::abort();
  auto* reply = new std::string(1, 'j');
  reply->append(std::to_string(std::strtoull(id + std::strlen(member), nullptr, 10)));
  const char* answer = data ? answer_of(std::strtoull(data + 7, nullptr, 10)).c_str() : kRefusal;
  reply->append(1, ' ').append(answer).append(1, '\0');
  GVariant* parameters = g_variant_new_from_data(
      G_VARIANT_TYPE_STRING, reply->data(), reply->size(), TRUE,
      [](gpointer data) { delete static_cast<std::string*>(data); }, reply);
  webkit_user_message_send_reply(message, webkit_user_message_new("zarv-ipc", parameters));
  return TRUE;
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer) {
  if (zarv::bench::stamp_first_load_finished(event) && exit_at_load) g_main_loop_quit(loop);
}

gboolean on_stdin(GIOChannel* channel, GIOCondition, gpointer) {
  char* line = nullptr;
  GIOStatus status = g_io_channel_read_line(channel, &line, nullptr, nullptr, nullptr);
  bool quit = status != G_IO_STATUS_NORMAL || g_str_has_prefix(line, "quit");
  g_free(line);
  if (quit) g_main_loop_quit(loop);
  return quit ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
}

GMenuModel* shell_like_menu() {
  struct Menu {
    const char* title;
    std::initializer_list<std::initializer_list<const char*>> sections;
  };
  static const Menu menus[] = {
      {"ZARV Terminal",
       {{"About ZARV Terminal"}, {"Services"}, {"Hide ZARV Terminal", "Hide Others"}, {"Quit"}}},
      {"File", {{"Close Window"}}},
      {"Edit", {{"Undo", "Redo"}, {"Cut", "Copy", "Paste", "Select All"}}},
      {"View", {{"Toggle Full Screen"}}},
      {"Window", {{"Minimize", "Maximize"}, {"Close Window"}}},
      {"Help", {}},
  };
  static const char* const accels[] = {"<Control><Shift>q", "<Control>w", "<Control>z",
                                       "<Control><Shift>z", "<Control>x", "<Control>c",
                                       "<Control>v",        "<Control>a", "F11",
                                       "<Control>m"};
  GMenu* bar = g_menu_new();
  std::size_t accel = 0;
  for (const Menu& menu : menus) {
    GMenu* submenu = g_menu_new();
    for (const auto& labels : menu.sections) {
      GMenu* section = g_menu_new();
      for (const char* label : labels) {
        GMenuItem* item = g_menu_item_new(label, "app.none");
        if (accel < std::size(accels)) {
          g_menu_item_set_attribute(item, "accel", "s", accels[accel++]);
        }
        g_menu_append_item(section, item);
        g_object_unref(item);
      }
      g_menu_append_section(submenu, nullptr, G_MENU_MODEL(section));
      g_object_unref(section);
    }
    g_menu_append_submenu(bar, menu.title, G_MENU_MODEL(submenu));
    g_object_unref(submenu);
  }
  return G_MENU_MODEL(bar);
}

void on_window_destroyed(GtkWidget*, gpointer) {
  g_main_loop_quit(loop);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs(
        "usage: zarv-bench-baseline URL [--exit-at-load] [--shell-form EXTENSIONS_DIR] "
        "[--extensions EXTENSIONS_DIR] [--menu-bar]\n",
        stderr);
    return 2;
  }
  const char* url = argv[1];
  const char* extensions = nullptr;
  bool menu_bar = false;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--exit-at-load") == 0) {
      exit_at_load = true;
    } else if (std::strcmp(argv[i], "--shell-form") == 0 && i + 1 < argc) {
      shell_form = true;
      extensions = argv[++i];
    } else if (std::strcmp(argv[i], "--extensions") == 0 && i + 1 < argc) {
      extensions = argv[++i];
    } else if (std::strcmp(argv[i], "--menu-bar") == 0) {
      menu_bar = true;
    }
  }

  gtk_init();
  loop = g_main_loop_new(nullptr, FALSE);

  WebKitWebContext* context = webkit_web_context_get_default();
  if (extensions) webkit_web_context_set_web_process_extensions_directory(context, extensions);
  webkit_web_context_register_uri_scheme(context, "bench", on_scheme_request, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, "bench");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "bench");

  char* data_dir = g_build_filename(g_get_user_data_dir(), "zarv-bench-baseline", nullptr);
  char* cache_dir = g_build_filename(g_get_user_cache_dir(), "zarv-bench-baseline", nullptr);
  char* cookies = g_build_filename(data_dir, "cookies.sqlite", nullptr);
  WebKitNetworkSession* session = webkit_network_session_new(data_dir, cache_dir);
  webkit_cookie_manager_set_persistent_storage(webkit_network_session_get_cookie_manager(session),
                                               cookies, WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  g_free(cookies);
  g_free(cache_dir);
  g_free(data_dir);

  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_enable_javascript_markup(settings, TRUE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
  webkit_settings_set_enable_tabs_to_links(settings, TRUE);

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler(content, "ipc", nullptr);

  auto* web_view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW,             //
                                                "network-session", session,       //
                                                "settings", settings,             //
                                                "user-content-manager", content,  //
                                                nullptr));
  g_object_unref(settings);
  g_object_unref(session);
  g_signal_connect(content, "script-message-received::ipc", G_CALLBACK(on_script_message),
                   web_view);
  g_signal_connect(web_view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
  if (shell_form) {
    g_signal_connect(web_view, "user-message-received", G_CALLBACK(on_user_message), nullptr);
  }

  GtkWidget* window = gtk_window_new();
  gtk_window_set_title(GTK_WINDOW(window), "ZARV Terminal");
  gtk_window_set_default_size(GTK_WINDOW(window), 1440, 900);
  if (menu_bar) {
    GMenuModel* model = shell_like_menu();
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_box_append(GTK_BOX(box), gtk_popover_menu_bar_new_from_model(model));
    gtk_widget_set_vexpand(GTK_WIDGET(web_view), TRUE);
    gtk_box_append(GTK_BOX(box), GTK_WIDGET(web_view));
    gtk_window_set_child(GTK_WINDOW(window), box);
    g_object_unref(model);
  } else {
    gtk_window_set_child(GTK_WINDOW(window), GTK_WIDGET(web_view));
  }
  g_signal_connect(window, "destroy", G_CALLBACK(on_window_destroyed), nullptr);
  gtk_window_present(GTK_WINDOW(window));

  GIOChannel* input = g_io_channel_unix_new(0);
  g_io_add_watch(input, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP), on_stdin, nullptr);

  webkit_web_view_load_uri(web_view, url);
  g_main_loop_run(loop);

  g_io_channel_unref(input);
  g_object_unref(content);
  g_main_loop_unref(loop);
  return 0;
}
