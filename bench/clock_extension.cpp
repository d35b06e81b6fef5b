// A web-process extension of the benchmarks only: it gives every window a function
// `__benchClock()` that returns CLOCK_MONOTONIC in nanoseconds, the clock the key sender stamps
// its keys with. The page's own clock is clamped to a millisecond and counts from a time origin
// that the engine reports only as an approximate wall time; this one needs no mapping.
// (A double holds nanoseconds exactly for the first 104 days of uptime.)
#include <webkit/webkit-web-process-extension.h>
#include <ctime>

namespace {

double monotonic_ns(gpointer) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
}

void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage*, WebKitFrame* frame,
                              gpointer) {
  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
  JSCValue* clock = jsc_value_new_function(context, "__benchClock", G_CALLBACK(monotonic_ns),
                                           nullptr, nullptr, G_TYPE_DOUBLE, 0);
  jsc_context_set_value(context, "__benchClock", clock);
  g_object_unref(clock);
  g_object_unref(context);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_process_extension_initialize(
    WebKitWebProcessExtension*) {
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                   G_CALLBACK(on_window_object_cleared), nullptr);
}
