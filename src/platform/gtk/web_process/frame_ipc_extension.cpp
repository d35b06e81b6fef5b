// Loaded into every web process. It gives the main frame's window an `ipc` object whose
// postMessage sends the string to the shell together with the URL of the document that posted it
// (the engine's own script message handlers do not say which frame used them), and hands the
// shell's answer, which comes back as the reply to that message, to the posting document's
// callback registry. Sub-frames get no `ipc`: the bridge, like every page script, is the main
// frame's alone.
//
// Both ways a message is one string, which costs the engine far less than a tuple: the post is
// the document's URL, a line feed and the page's text (a serialised URL has no line feed); the
// answer is a kind, the callback id in decimal for the two kinds that have one, a space and the
// text (see deliver()).
#include <webkit/webkit-web-process-extension.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

namespace {

constexpr char kMessageName[] = "zarv-ipc";

// Run once per window object of the main frame, before any script of the page, so that what it
// takes cannot have been replaced. It makes the page's postMessage from the native sender: every
// post carries the URL of the document that made it, read through the getters of that moment,
// and not the frame's URL, which names the document being loaded as soon as a navigation starts.
// A document whose origin is opaque (a sandboxed one, whose URL may look like the page's own) is
// reported without a URL, so that the shell takes it as remote.
constexpr char kDocumentSetup[] = R"js((function (send) {
  "use strict";
  const call = Function.prototype.call;
  const documentOf = call.bind(Object.getOwnPropertyDescriptor(window, "document").get, window);
  const urlOf = call.bind(Object.getOwnPropertyDescriptor(Document.prototype, "URL").get);
  const opaque = self.origin === "null";
  return function postMessage(message) {
    send(opaque ? "" : urlOf(documentOf()), message);
  };
}))js";

// The main frame of a page, which lives as long as the page.
struct MainFrame {
  WebKitWebProcessExtension* extension;
  guint64 page_id;
  WebKitFrame* frame;

  MainFrame(WebKitWebProcessExtension* extension, guint64 page_id, WebKitFrame* frame)
      : extension(extension),
        page_id(page_id),
        frame(static_cast<WebKitFrame*>(g_object_ref(frame))) {}
  MainFrame(const MainFrame& other) : MainFrame(other.extension, other.page_id, other.frame) {}
  MainFrame& operator=(const MainFrame&) = delete;
  ~MainFrame() { g_object_unref(frame); }

  WebKitWebPage* page() const { return webkit_web_process_extension_get_page(extension, page_id); }
  // Whether the context is the frame's current document, in a page that is still there.
  bool shows(JSCContext* context) const {
    if (!page()) return false;
    JSCContext* current =
        webkit_frame_get_js_context_for_script_world(frame, webkit_script_world_get_default());
    bool same = current == context;
    if (current) g_object_unref(current);
    return same;
  }
};

// One message on its way, released by its reply. The context is the posting document's, held
// until then so that the answer can reach it, or be dropped when it is no longer current. The
// sender of a window object, by contrast, holds no JavaScript value: it lives as long as the
// function that owns it, and a value kept there would keep its document alive for good.
struct PendingCall {
  MainFrame main_frame;
  JSCContext* document;
};

// A string variant made of the text as it is, without a copy; the text must be valid UTF-8 and
// end with its NUL.
GVariant* string_variant(std::string* text) {
  return g_variant_new_from_data(
      G_VARIANT_TYPE_STRING, text->data(), text->size(), TRUE,
      [](gpointer data) { delete static_cast<std::string*>(data); }, text);
}

// Calls `object.method(arguments...)` when object has such a method; what it throws stays in the
// page's context, which the caller clears.
void invoke_method(JSCValue* object, const char* method, JSCValue* first, JSCValue* second) {
  if (!object || !jsc_value_is_object(object)) return;
  JSCValue* function = jsc_value_object_get_property(object, method);
  if (function && jsc_value_is_function(function)) {
    JSCValue* result =
        second ? jsc_value_object_invoke_method(object, method, JSC_TYPE_VALUE, first,
                                                JSC_TYPE_VALUE, second, G_TYPE_NONE)
               : jsc_value_object_invoke_method(object, method, JSC_TYPE_VALUE, first, G_TYPE_NONE);
    if (result) g_object_unref(result);
  }
  if (function) g_object_unref(function);
}

// The value of an answer: JSON text parsed here ('j'), or a JavaScript expression ('e'), which
// the shell sends only where a literal means something else than the same text as JSON (an
// object key "__proto__"). Text that is not JSON is read as the expression it would have been
// in a script.
JSCValue* answer_value(JSCContext* context, char kind, const char* text) {
  if (kind == 'j') {
    JSCValue* value = jsc_value_new_from_json(context, text);
    if (value && !jsc_context_get_exception(context)) return value;
    if (value) g_object_unref(value);
    jsc_context_clear_exception(context);
  }
  std::string expression = "(";
  expression += text;
  expression += ')';
  return jsc_context_evaluate(context, expression.data(), static_cast<gssize>(expression.size()));
}

// Runs `window.__zarvBridge.runCallback(id, value)` in the document for an answer "j<id> <json>"
// or "e<id> <expression>", or `console.error(text)` for "c <text>" (a message the shell could not
// read), as a script of either would.
void deliver(JSCContext* context, GVariant* answer) {
  if (!answer || !g_variant_is_of_type(answer, G_VARIANT_TYPE_STRING)) return;
  const char* wire = g_variant_get_string(answer, nullptr);
  char kind = wire[0];
  if (kind != 'j' && kind != 'e' && kind != 'c') return;
  char* end = nullptr;
  unsigned long id = kind == 'c' ? 0 : std::strtoul(wire + 1, &end, 10);
  const char* text = std::strchr(wire, ' ');
  if (!text) return;
  ++text;
  JSCValue* global = jsc_context_get_global_object(context);
  if (kind == 'c') {
    JSCValue* console = jsc_value_object_get_property(global, "console");
    JSCValue* message = jsc_value_new_string(context, text);
    invoke_method(console, "error", message, nullptr);
    g_object_unref(message);
    if (console) g_object_unref(console);
  } else {
    JSCValue* value = answer_value(context, kind, text);
    JSCValue* bridge = jsc_value_object_get_property(global, "__zarvBridge");
    JSCValue* callback = jsc_value_new_number(context, static_cast<double>(id));
    if (value) invoke_method(bridge, "runCallback", callback, value);
    g_object_unref(callback);
    if (bridge) g_object_unref(bridge);
    if (value) g_object_unref(value);
  }
  g_object_unref(global);
  jsc_context_clear_exception(context);
}

void on_reply(GObject* source, GAsyncResult* result, gpointer data) {
  auto* call = static_cast<PendingCall*>(data);
  // No reply (the shell answers no request with a wrong key) or an ended page: nothing to do.
  WebKitUserMessage* reply =
      webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(source), result, nullptr);
  // An answer for a document that has gone is dropped, never handed to the next one.
  if (reply && call->main_frame.shows(call->document)) {
    deliver(call->document, webkit_user_message_get_parameters(reply));
  }
  if (reply) g_object_unref(reply);
  g_object_unref(call->document);
  delete call;
}

void send_message(const char* url, const char* message, gpointer data) {
  const auto& main_frame = *static_cast<MainFrame*>(data);
  JSCContext* posting = jsc_context_get_current();
  if (!url || !message || !posting) return;
  // A function kept from an earlier document of the frame posts nothing.
  if (!main_frame.shows(posting)) return;
  auto* call = new PendingCall{main_frame, static_cast<JSCContext*>(g_object_ref(posting))};
  std::size_t url_length = std::strlen(url);
  std::size_t message_length = std::strlen(message);
  auto* wire = new std::string();
  wire->reserve(url_length + message_length + 2);
  wire->append(url, url_length).append(1, '\n').append(message, message_length).append(1, '\0');
  webkit_web_page_send_message_to_view(main_frame.page(),
                                       webkit_user_message_new(kMessageName, string_variant(wire)),
                                       nullptr, on_reply, call);
}

void free_main_frame(gpointer data) {
  delete static_cast<MainFrame*>(data);
}

void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame,
                              gpointer extension) {
  if (!webkit_frame_is_main_frame(frame)) return;
  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
  auto* main_frame = new MainFrame(static_cast<WebKitWebProcessExtension*>(extension),
                                   webkit_web_page_get_id(page), frame);
  JSCValue* send =
      jsc_value_new_function(context, "send", G_CALLBACK(send_message), main_frame, free_main_frame,
                             G_TYPE_NONE, 2, G_TYPE_STRING, G_TYPE_STRING);
  JSCValue* setup = jsc_context_evaluate(context, kDocumentSetup, -1);
  JSCValue* post = jsc_value_function_call(setup, JSC_TYPE_VALUE, send, G_TYPE_NONE);
  JSCValue* ipc = jsc_value_new_object(context, nullptr, nullptr);
  jsc_value_object_define_property_data(ipc, "postMessage", JSC_VALUE_PROPERTY_ENUMERABLE, post);
  JSCValue* freeze = jsc_context_evaluate(context, "Object.freeze", -1);
  JSCValue* frozen = jsc_value_function_call(freeze, JSC_TYPE_VALUE, ipc, G_TYPE_NONE);
  JSCValue* global = jsc_context_get_global_object(context);
  jsc_value_object_define_property_data(global, "ipc", JSC_VALUE_PROPERTY_ENUMERABLE, ipc);

  for (JSCValue* value : {send, setup, post, ipc, freeze, frozen, global}) {
    if (value) g_object_unref(value);
  }
  g_object_unref(context);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_process_extension_initialize(
    WebKitWebProcessExtension* extension) {
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                   G_CALLBACK(on_window_object_cleared), extension);
}
