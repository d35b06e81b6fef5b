// Loaded into every web process. It gives each frame's window an `ipc` object whose postMessage
// sends the string to the shell together with the URL of the frame that posted it: the shell
// must know the sender, and the engine's own script message handlers do not say which frame
// used them.
#include <webkit/webkit-web-process-extension.h>

#include <cstring>
#include <initializer_list>

namespace {

constexpr char kMessageName[] = "zarv-ipc";

struct FrameBinding {
  WebKitWebProcessExtension* extension;
  guint64 page_id;
  WebKitFrame* frame;
  // Whether this window object's document has an opaque origin: read at its first message.
  enum class Origin { Unknown, Opaque, Tuple } origin = Origin::Unknown;
};

void free_binding(gpointer data) {
  auto* binding = static_cast<FrameBinding*>(data);
  g_object_unref(binding->frame);
  delete binding;
}

// A sandboxed frame has an opaque origin although its URL may look like the page's own; it is
// reported without a URL so the shell treats it as a remote sender.
bool has_opaque_origin(JSCContext* context) {
  JSCValue* origin = jsc_context_evaluate(context, "self.origin", -1);
  char* text = origin ? jsc_value_to_string(origin) : nullptr;
  bool opaque = !text || std::strcmp(text, "null") == 0;
  g_free(text);
  if (origin) g_object_unref(origin);
  return opaque;
}

void post_message(const char* message, gpointer data) {
  auto* binding = static_cast<FrameBinding*>(data);
  WebKitWebPage* page = webkit_web_process_extension_get_page(binding->extension, binding->page_id);
  if (!page || !message) return;
  if (binding->origin == FrameBinding::Origin::Unknown) {
    JSCContext* context = jsc_context_get_current();
    bool opaque = context && has_opaque_origin(context);
    binding->origin = opaque ? FrameBinding::Origin::Opaque : FrameBinding::Origin::Tuple;
  }
  const char* uri = webkit_frame_get_uri(binding->frame);
  if (!uri || binding->origin == FrameBinding::Origin::Opaque) uri = "";
  GVariant* parameters = g_variant_new("(ss)", uri, message);
  webkit_web_page_send_message_to_view(page, webkit_user_message_new(kMessageName, parameters),
                                       nullptr, nullptr, nullptr);
}

void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame,
                              gpointer extension) {
  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
  auto* binding = new FrameBinding{static_cast<WebKitWebProcessExtension*>(extension),
                                   webkit_web_page_get_id(page),
                                   static_cast<WebKitFrame*>(g_object_ref(frame))};
  JSCValue* post = jsc_value_new_function(context, "postMessage", G_CALLBACK(post_message),
                                          binding, free_binding, G_TYPE_NONE, 1, G_TYPE_STRING);
  JSCValue* ipc = jsc_value_new_object(context, nullptr, nullptr);
  jsc_value_object_define_property_data(ipc, "postMessage", JSC_VALUE_PROPERTY_ENUMERABLE, post);
  JSCValue* freeze = jsc_context_evaluate(context, "Object.freeze", -1);
  JSCValue* frozen = jsc_value_function_call(freeze, JSC_TYPE_VALUE, ipc, G_TYPE_NONE);
  JSCValue* global = jsc_context_get_global_object(context);
  jsc_value_object_define_property_data(global, "ipc", JSC_VALUE_PROPERTY_ENUMERABLE, ipc);

  for (JSCValue* value : {post, ipc, freeze, frozen, global}) {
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
