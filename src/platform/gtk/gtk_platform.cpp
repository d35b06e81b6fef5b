#include "platform/gtk/gtk_platform.hpp"

#include <string>

#include "platform/gtk/app_icon.hpp"
#include "platform/gtk/debug_keys.hpp"
#include "platform/gtk/gtk_window.hpp"
#include "platform/gtk/install_paths.hpp"
#include "platform/gtk/ipc_scheme_handler.hpp"
#include "platform/gtk/shell_scheme_handler.hpp"
#include "platform/gtk/web_data_store.hpp"

namespace zarv::gtk {
namespace {

// A web process checks its memory against its limits every 30 s by default, reading its whole
// /proc/self/smaps: about 25 ms of CPU each time for a page like the shell's, idle or not. The
// limits are far above what one page uses, so the shell checks every five minutes.
constexpr double kMemoryCheckSeconds = 300;

GObjectPtr<WebKitWebContext> make_web_context() {
  WebKitMemoryPressureSettings* memory = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_poll_interval(memory, kMemoryCheckSeconds);
  GObjectPtr<WebKitWebContext> web_context(WEBKIT_WEB_CONTEXT(
      g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "memory-pressure-settings", memory, nullptr)));
  webkit_memory_pressure_settings_free(memory);
  return web_context;
}

}  // namespace

GtkPlatform::GtkPlatform(const app::Context& context, app::PlatformEvents& events)
    : context_(context),
      events_(events),
      application_(
          gtk_application_new(context.config.identifier.c_str(), G_APPLICATION_NON_UNIQUE)),
      web_context_(make_web_context()),
      menus_(std::make_unique<GtkMenus>(application_.get(), context)) {
  g_signal_connect(application_.get(), "startup", G_CALLBACK(&GtkPlatform::on_startup), this);
  g_signal_connect(application_.get(), "activate", G_CALLBACK(&GtkPlatform::on_activate), this);
  WebKitWebContext* web_context = web_context_.get();
  webkit_web_context_set_web_process_extensions_directory(
      web_context, beside_executable(ZARV_WEB_EXTENSIONS_FROM_EXECUTABLE).c_str());
  register_shell_scheme(web_context, context.assets);
  register_ipc_scheme(web_context, events);
}

GtkPlatform::~GtkPlatform() {
  loop_alive_->store(false);
}

void GtkPlatform::on_startup(GApplication* application, gpointer) {
  // The loop runs until the shell quits it, whether or not a window is open.
  g_application_hold(application);
  keep_debug_keys_for_pages();
  use_application_icon(application);
}

void GtkPlatform::on_activate(GApplication*, gpointer self) {
  auto* platform = static_cast<GtkPlatform*>(self);
  if (platform->launched_) return;
  platform->launched_ = true;
  platform->events_.on_launched();
}

int GtkPlatform::run() {
  g_application_run(G_APPLICATION(application_.get()), 0, nullptr);
  loop_alive_->store(false);
  return exit_code_;
}

void GtkPlatform::quit(int exit_code) {
  exit_code_ = exit_code;
  g_application_quit(G_APPLICATION(application_.get()));
}

bool GtkPlatform::post(std::function<void()> task) {
  if (!loop_alive_->load()) return false;
  struct Posted {
    std::function<void()> task;
    std::shared_ptr<std::atomic<bool>> alive;
  };
  auto* posted = new Posted{std::move(task), loop_alive_};
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        auto* posted = static_cast<Posted*>(data);
        if (posted->alive->load()) posted->task();
        return G_SOURCE_REMOVE;
      },
      posted, [](gpointer data) { delete static_cast<Posted*>(data); });
  return true;
}

WebKitNetworkSession* GtkPlatform::session_for(const app::WindowConfig& record) {
  if (record.incognito || record.data_store_identifier) {
    return web_data_store(context_.config.identifier, record).release();
  }
  if (!default_session_) default_session_ = web_data_store(context_.config.identifier, record);
  return GObjectPtr<WebKitNetworkSession>::ref(default_session_.get()).release();
}

Result<std::unique_ptr<app::NativeWindow>> GtkPlatform::create_window(const app::WindowPlan& plan,
                                                                      app::NativeWindow* parent) {
  GObjectPtr<WebKitNetworkSession> session(session_for(*plan.record));
  return GtkNativeWindow::create(application_.get(), plan, web_context_.get(), std::move(session),
                                 static_cast<GtkNativeWindow*>(parent), events_);
}

}  // namespace zarv::gtk

namespace zarv::app {

Result<std::unique_ptr<Platform>> create_platform(const Context& context, PlatformEvents& events) {
  return std::unique_ptr<Platform>(std::make_unique<gtk::GtkPlatform>(context, events));
}

}  // namespace zarv::app
