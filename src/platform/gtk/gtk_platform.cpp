#include "platform/gtk/gtk_platform.hpp"

#include <string>

#include "platform/gtk/app_icon.hpp"
#include "platform/gtk/debug_keys.hpp"
#include "platform/gtk/gtk_window.hpp"
#include "platform/gtk/input_method.hpp"
#include "platform/gtk/install_paths.hpp"
#include "platform/gtk/ipc_scheme_handler.hpp"
#include "platform/gtk/menu_accessibility.hpp"
#include "platform/gtk/page_languages.hpp"
#include "platform/gtk/shell_scheme_handler.hpp"
#include "platform/gtk/software_drawing.hpp"
#include "platform/gtk/text_view_keys.hpp"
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
  use_user_languages(web_context.get());
  return web_context;
}

// Why no display could be opened, naming the displays the environment asked for.
std::string display_failure() {
  std::string asked;
  for (const char* variable : {"WAYLAND_DISPLAY", "DISPLAY"}) {
    const char* value = g_getenv(variable);
    if (!value || !*value) continue;
    if (!asked.empty()) asked += ", ";
    asked += std::string(variable) + "=" + value;
  }
  if (asked.empty()) return "no display: neither WAYLAND_DISPLAY nor DISPLAY is set";
  return "cannot open the display (" + asked + ")";
}

}  // namespace

GtkPlatform::GtkPlatform(const app::AppContext& context, app::PlatformEvents& events)
    : context_(context),
      events_(events),
      // One instance per user: a second launch activates the first one over the session bus.
      // Without a bus GLib runs the application as non-unique, and the data directory's lock keeps
      // a second process out.
      application_(
          gtk_application_new(context.config.identifier.c_str(), G_APPLICATION_DEFAULT_FLAGS)),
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

void GtkPlatform::on_startup(GApplication* application, gpointer self) {
  // The loop runs until the shell quits it, whether or not a window is open.
  g_application_hold(application);
  static_cast<GtkPlatform*>(self)->style_.follow(g_application_get_dbus_connection(application));
  keep_debug_keys_for_pages();
  keep_text_view_keys_for_pages();
  name_menu_items_for_assistive_technologies();
  use_application_icon(application);
}

void GtkPlatform::on_activate(GApplication*, gpointer self) {
  auto* platform = static_cast<GtkPlatform*>(self);
  if (platform->launched_) {
    platform->present_main_window();
    return;
  }
  platform->launched_ = true;
  platform->events_.on_launched();
}

void GtkPlatform::present_main_window() {
  // The application lists its windows most recently focused first.
  GList* windows = gtk_application_get_windows(application_.get());
  if (windows) gtk_window_present(GTK_WINDOW(windows->data));
}

Result<int> GtkPlatform::run() {
  GApplication* application = G_APPLICATION(application_.get());
  GError* error = nullptr;
  if (!g_application_register(application, nullptr, &error)) {
    std::string message = "cannot register the application: " + std::string(error->message);
    g_error_free(error);
    return Error{message};
  }
  // A second launch only activates the primary instance and ends; it opens nothing of its own.
  if (!g_application_get_is_remote(application)) {
    auto lock = app::DirectoryLock::take(application_data_dir(context_.config.identifier));
    if (!lock) return lock.error();
    data_lock_.emplace(std::move(lock).value());
  }
  g_application_run(application, 0, nullptr);
  loop_alive_->store(false);
  return exit_code_;
}

void GtkPlatform::quit(int exit_code) {
  exit_code_ = exit_code;
  g_application_quit(G_APPLICATION(application_.get()));
}

bool GtkPlatform::run_on_main_loop(std::function<void()> task) {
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
  if (plan.record->theme) style_.force_theme(*plan.record->theme);
  return GtkNativeWindow::create(application_.get(), plan, web_context_.get(), std::move(session),
                                 static_cast<GtkNativeWindow*>(parent), events_);
}

}  // namespace zarv::gtk

namespace zarv::app {

Result<std::unique_ptr<Platform>> create_platform(const AppContext& context,
                                                  PlatformEvents& events) {
  // Docks, window managers and compositors match windows to the desktop entry by this name, with or
  // without a session bus.
  g_set_prgname(context.config.identifier.c_str());
  gtk::choose_toolkit_renderer();
  gtk::choose_input_method_key_mode();
  // Nothing may touch the web engine before a display is open: it does not survive without one.
  if (!gtk_init_check()) return Error{gtk::display_failure()};
  return std::unique_ptr<Platform>(std::make_unique<gtk::GtkPlatform>(context, events));
}

}  // namespace zarv::app
