// Loaded into every web process. It gives the main frame's window an `ipc` object whose
// postMessage sends the string to the shell together with the URL of the document that posted it
// (the engine's own script message handlers do not say which frame used them), and hands the
// shell's answer, which comes back as the reply to that message, to the posting document's
// callback registry. Sub-frames get no `ipc`: the bridge, like every page script, is the main
// frame's alone.
//
// Both ways a message is one string (port_wire.hpp; a serialised URL has no line feed, and the
// answer's kinds are read in deliver()).
#include <webkit/webkit-web-process-extension.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "port_wire.hpp"

namespace {

using zarv::port_wire::kMessageName;
using zarv::port_wire::owned_string_variant;

// Run once per window object of the main frame, before any script of the page, so that what it
// takes cannot have been replaced. It makes the page's postMessage from the native sender: every
// post carries the URL of the document that made it, read through the getters of that moment,
// and not the frame's URL, which names the document being loaded as soon as a navigation starts.
// A document whose origin is opaque (a sandboxed one, whose URL may look like the page's own) is
// reported without a URL, so that the shell takes it as remote.
//
// It also makes the function that hands an answer to the document, which every post gives the
// sender, as a script of the answer would: `window.__zarvBridge.runCallback(id, value)`, or
// `console.error(text)` for a message the shell could not read. The value comes as JSON text,
// which the built-in parser reads here; text that is not JSON makes it return false, and the
// sender evaluates the text and hands over the value instead.
constexpr char kDocumentSetup[] = R"js((function (send) {
  "use strict";
  const call = Function.prototype.call;
  const documentOf = call.bind(Object.getOwnPropertyDescriptor(window, "document").get, window);
  const urlOf = call.bind(Object.getOwnPropertyDescriptor(Document.prototype, "URL").get);
  const parse = JSON.parse;
  const opaque = self.origin === "null";
  const deliver = function (kind, id, data) {
    if (kind === 2) {
      console.error(data);
      return true;
    }
    let value = data;
    if (kind === 0) {
      try {
        value = parse(data);
      } catch (_) {
        return false;
      }
    }
    window.__zarvBridge.runCallback(id, value);
    return true;
  };
  const postMessage = function postMessage(message) {
    send(opaque ? "" : urlOf(documentOf()), message, deliver);
  };
  return [postMessage, deliver];
}))js";

// How deliver() in the setup script takes its data.
enum DeliveryKind : int { kJsonText = 0, kValue = 1, kConsoleError = 2 };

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

// One message on its way, released by its reply. It holds the posting document's deliver()
// until then, so that the answer can reach that document, or be dropped when it is no longer
// current. The sender of a window object, by contrast, holds no JavaScript value: it lives as long
// as the function that owns it, and a value kept there would keep its document alive for good.
struct PendingCall {
  MainFrame main_frame;
  JSCValue* deliver;
};

// The engine's wrappers of a document's context and of its values are made when native code
// needs them and dropped with their last reference. The page keeps the current document's
// context and deliver() for as long as that document is current, so that every message does
// not make and drop them again; the next document's replace them.
struct CurrentDocument {
  JSCContext* context;
  JSCValue* deliver;
};

void free_current_document(gpointer data) {
  auto* document = static_cast<CurrentDocument*>(data);
  g_object_unref(document->deliver);
  g_object_unref(document->context);
  delete document;
}

// Whether deliver() took the answer: false when the result is the boolean false.
bool delivered(JSCValue* result) {
  bool taken = !result || !jsc_value_is_boolean(result) || jsc_value_to_boolean(result);
  if (result) g_object_unref(result);
  return taken;
}

// Hands an answer "j<id> <json>", "e<id> <expression>" or "c <text>" (a message the shell could
// not read) to the document's deliver(). An expression, which the shell sends only where a
// literal means something else than the same text as JSON (an object key "__proto__"), and text
// that is not JSON are evaluated here, as a script of the answer would have read them.
void deliver(JSCValue* to, GVariant* answer) {
  if (!answer || !g_variant_is_of_type(answer, G_VARIANT_TYPE_STRING)) return;
  const char* wire = g_variant_get_string(answer, nullptr);
  char kind = wire[0];
  if (kind != 'j' && kind != 'e' && kind != 'c') return;
  unsigned long id = kind == 'c' ? 0 : std::strtoul(wire + 1, nullptr, 10);
  const char* text = std::strchr(wire, ' ');
  if (!text) return;
  ++text;
  JSCContext* context = jsc_value_get_context(to);
  if (kind == 'c') {
    delivered(jsc_value_function_call(to, G_TYPE_INT, kConsoleError, G_TYPE_UINT, 0u, G_TYPE_STRING,
                                      text, G_TYPE_NONE));
  } else if (kind == 'e' || !delivered(jsc_value_function_call(to, G_TYPE_INT, kJsonText,
                                                               G_TYPE_UINT, static_cast<guint>(id),
                                                               G_TYPE_STRING, text, G_TYPE_NONE))) {
    std::string expression = "(";
    expression += text;
    expression += ')';
    JSCValue* value =
        jsc_context_evaluate(context, expression.data(), static_cast<gssize>(expression.size()));
    if (value && !jsc_context_get_exception(context)) {
      delivered(jsc_value_function_call(to, G_TYPE_INT, kValue, G_TYPE_UINT, static_cast<guint>(id),
                                        JSC_TYPE_VALUE, value, G_TYPE_NONE));
    }
    if (value) g_object_unref(value);
  }
  // What the page's code threw stays in the page, as it would for a script.
  jsc_context_clear_exception(context);
}

void on_reply(GObject* source, GAsyncResult* result, gpointer data) {
  auto* call = static_cast<PendingCall*>(data);
  // No reply (the shell answers no request with a wrong key) or an ended page: nothing to do.
  WebKitUserMessage* reply =
      webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(source), result, nullptr);
  // An answer for a document that has gone is dropped, never handed to the next one.
  if (reply && call->main_frame.shows(jsc_value_get_context(call->deliver))) {
    deliver(call->deliver, webkit_user_message_get_parameters(reply));
  }
  if (reply) g_object_unref(reply);
  g_object_unref(call->deliver);
  delete call;
}

void send_message(const char* url, const char* message, JSCValue* deliver, gpointer data) {
  const auto& main_frame = *static_cast<MainFrame*>(data);
  if (!url || !message || !deliver || !jsc_value_is_function(deliver)) return;
  // A function kept from an earlier document of the frame posts nothing.
  if (!main_frame.shows(jsc_value_get_context(deliver))) return;
  // The argument is only lent for the call.
  auto* call = new PendingCall{main_frame, static_cast<JSCValue*>(g_object_ref(deliver))};
  std::size_t url_length = std::strlen(url);
  std::size_t message_length = std::strlen(message);
  auto* wire = new std::string();
  wire->reserve(url_length + message_length + 2);
  wire->append(url, url_length).append(1, '\n').append(message, message_length).append(1, '\0');
  webkit_web_page_send_message_to_view(
      main_frame.page(), webkit_user_message_new(kMessageName, owned_string_variant(wire)), nullptr,
      on_reply, call);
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
                             G_TYPE_NONE, 3, G_TYPE_STRING, G_TYPE_STRING, JSC_TYPE_VALUE);
  JSCValue* setup = jsc_context_evaluate(context, kDocumentSetup, -1);
  JSCValue* made = jsc_value_function_call(setup, JSC_TYPE_VALUE, send, G_TYPE_NONE);
  JSCValue* post = jsc_value_object_get_property_at_index(made, 0);
  JSCValue* deliver = jsc_value_object_get_property_at_index(made, 1);
  g_object_set_data_full(G_OBJECT(page), "zarv-current-document",
                         new CurrentDocument{static_cast<JSCContext*>(g_object_ref(context)),
                                             static_cast<JSCValue*>(g_object_ref(deliver))},
                         free_current_document);

  JSCValue* ipc = jsc_value_new_object(context, nullptr, nullptr);
  jsc_value_object_define_property_data(ipc, "postMessage", JSC_VALUE_PROPERTY_ENUMERABLE, post);
  JSCValue* freeze = jsc_context_evaluate(context, "Object.freeze", -1);
  JSCValue* frozen = jsc_value_function_call(freeze, JSC_TYPE_VALUE, ipc, G_TYPE_NONE);
  JSCValue* global = jsc_context_get_global_object(context);
  jsc_value_object_define_property_data(global, "ipc", JSC_VALUE_PROPERTY_ENUMERABLE, ipc);

  for (JSCValue* value : {send, setup, made, post, deliver, ipc, freeze, frozen, global}) {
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
