// Loaded into every web process. It gives the main frame's window an `ipc` object whose
// postMessage sends the string to the shell together with the URL of the document that posted it:
// the shell must know the sender, and the engine's own script message handlers do not say which
// frame used them. Sub-frames get no `ipc`: the bridge, like every page script, is the main
// frame's alone.
#include <webkit/webkit-web-process-extension.h>

#include <initializer_list>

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

// The main frame of a page, which lives as long as the page. It holds no JavaScript value: it
// lives as long as the function that owns it, and a value kept here would keep its document
// alive for good.
struct MainFrame {
  WebKitWebProcessExtension* extension;
  guint64 page_id;
  WebKitFrame* frame;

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

void free_main_frame(gpointer data) {
  auto* main_frame = static_cast<MainFrame*>(data);
  g_object_unref(main_frame->frame);
  delete main_frame;
}

void send_message(const char* url, const char* message, gpointer data) {
  const auto& main_frame = *static_cast<MainFrame*>(data);
  JSCContext* posting = jsc_context_get_current();
  if (!url || !message || !posting) return;
  // A function kept from an earlier document of the frame posts nothing.
  if (!main_frame.shows(posting)) return;
  GVariant* parameters = g_variant_new("(ss)", url, message);
  webkit_web_page_send_message_to_view(main_frame.page(),
                                       webkit_user_message_new(kMessageName, parameters), nullptr,
                                       nullptr, nullptr);
}

void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame,
                              gpointer extension) {
  if (!webkit_frame_is_main_frame(frame)) return;
  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
  auto* main_frame =
      new MainFrame{static_cast<WebKitWebProcessExtension*>(extension),
                    webkit_web_page_get_id(page), static_cast<WebKitFrame*>(g_object_ref(frame))};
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
