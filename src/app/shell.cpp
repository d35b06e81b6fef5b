/*
 * Builds the platform, menus, components and dispatcher, then serves the platform's callbacks
 * while the event loop runs. Launch creates the configured windows and calls the setup hook.
 * Windows are kept in a map by label, and a page's requests and messages are matched to that map
 * before they go to the dispatcher. When the last window closes, the loop is told to quit. A shell
 * must come out of build before run is called, because the callbacks use the members that build
 * fills.
 */
#include "app/shell.hpp"

#include <algorithm>
#include <exception>

#include "app/failure.hpp"
#include "app/page_url.hpp"
#include "app/window_plan.hpp"
#include "desktop/default_menu.hpp"

namespace zarv::app {

// The base URL is computed from context_, so context_ must stay declared ahead of app_base_url_:
// members are initialised in the order of the class.
Shell::Shell(ShellOptions options, AppContext context)
    : options_(std::move(options)),
      context_(std::move(context)),
      app_base_url_(::zarv::app::app_base_url(context_.config)),
      main_thread_(std::this_thread::get_id()) {}

Shell::~Shell() {
  // Workers stop first, so none answers into a loop that is gone; windows and menus go before
  // the platform that made them.
  tasks_.reset();
  windows_.clear();
  menus_.clear();
  platform_.reset();
}

Result<std::unique_ptr<Shell>> Shell::build(ShellOptions options, AppContext context,
                                            const PlatformFactory& create_platform) {
  std::unique_ptr<Shell> shell(new Shell(std::move(options), std::move(context)));

  // The platform is handed the shell's own context and the shell as its event receiver, so the
  // shell is already on the heap, where its address stays the same when the unique_ptr is
  // returned.
  auto platform = create_platform(shell->context_, *shell);
  if (!platform) return platform.error();
  shell->platform_ = std::move(platform).value();

  // Menu activations always come back through the event loop, even from the main thread.
  Shell* self = shell.get();
  self->platform_->menus().route_activations(desktop::MenuActivationRoute(
      [self](std::function<void()> task) {
        return self->platform_->run_on_main_loop(std::move(task));
      },
      [self](const desktop::MenuActivation& activation) { self->on_menu_activation(activation); }));
  if (self->options_.default_menu) {
    if (auto installed = self->install_default_menu(); !installed) return installed.error();
  }

  self->components_ = bridge::builtin_components();
  // The order is built-in components, the channel component, then the application's own.
  // Initialisation, page scripts and navigation checks all follow it.
  self->components_.push_back(std::make_unique<bridge::ChannelComponent>(self->channel_data_));
  if (self->options_.own_components) {
    for (auto& component : self->options_.own_components()) {
      self->components_.push_back(std::move(component));
    }
  }
  for (auto& component : self->components_) {
    if (auto initialized = component->initialize(); !initialized) return initialized.error();
  }
  if (!self->context_.authority) return Error{"the application context has no access authority"};
  // Comes after the components are complete and initialised. Its task callback goes through
  // Shell::run_on_main_loop, which runs a task at once on the main thread, unlike the menu route
  // above.
  self->dispatcher_ = std::make_unique<bridge::Dispatcher>(
      self->options_.invoke_key, self->app_base_url_, *self->context_.authority, self->components_,
      [self](std::function<void()> task) { return self->run_on_main_loop(std::move(task)); });
  return shell;
}

// Builds the default menu, stores it in menus_ and installs the stored object. app_menu_id_ is set
// only after the install succeeds, and until then on_menu_activation finds no menu and ignores
// activations.
Result<void> Shell::install_default_menu() {
  desktop::MenuPlatform& menus = platform_->menus();
  auto menu = desktop::build_default_menu(menus, menus.application_name(), context_.package_info,
                                          context_.config);
  if (!menu) return menu.error();
  // Copied out first, because the menu is moved into the map on the next line.
  std::string id = menu.value().id;
  auto stored = menus_.emplace(id, std::move(menu).value()).first;
  if (auto installed = desktop::install_application_menu(menus, stored->second); !installed) {
    return installed;
  }
  app_menu_id_ = std::move(id);
  return {};
}

void Shell::on_menu_activation(const desktop::MenuActivation& activation) {
  auto menu = menus_.find(app_menu_id_);
  if (menu == menus_.end()) return;
  const desktop::PredefinedItem* item = desktop::find_item(menu->second, activation.item_id);
  if (!item) return;
  // Quit ends the run here, as the last window closing would; the page is not asked.
  if (item->action == desktop::MenuAction::Terminate) {
    exit(0);
    return;
  }
  platform_->menus().perform(*item);
}

// Takes the calling thread as the main one, which run_on_main_loop compares against. If the loop
// cannot start, the refusal is reported and no Exit event is sent; otherwise Exit follows once the
// loop has ended.
int Shell::run() {
  main_thread_ = std::this_thread::get_id();
  auto status = platform_->run();
  if (!status) {
    report_start_refusal(status.error().message);
    return kStartupFailureStatus;
  }
  options_.on_event(*this, RunEvent::Exit);
  return status.value();
}

// Ready is sent on each call, but the windows and the setup hook are handled only on the first.
void Shell::on_launched() {
  options_.on_event(*this, RunEvent::Ready);
  if (setup_done_) return;
  setup_done_ = true;

  // Starts as success, so a config without windows still reaches the setup hook.
  Result<void> setup;
  // This runs inside the toolkit's callbacks: nothing may be thrown through them.
  try {
    for (const WindowConfig& record : context_.config.app.windows) {
      if (!record.create) continue;
      setup = create_window(record);
      // The first failure leaves the remaining windows uncreated and skips the setup hook.
      if (!setup) break;
    }
    if (setup) setup = options_.setup(*this);
  } catch (const std::exception& e) {
    setup = Error{e.what()};
  }
  if (!setup) {
    report_failure("main", "Failed to setup app: " + setup.error().message);
    // This only asks the loop to stop; the status reaches the caller as the return value of run.
    exit(kStartupFailureStatus);
  }
}

// Plans the window, collects its page scripts, has the platform build it, registers it and then
// loads the page. The window and its single web view share the record's label. An error returned
// at any step leaves the registry as it was.
Result<void> Shell::create_window(const WindowConfig& record) {
  LabelLookup labels{
      [this](std::string_view label) { return has_window(label); },
      [this](std::string_view label) { return window_of_webview(label) != nullptr; }};

  auto plan = plan_window(record, app_base_url_, labels);
  if (!plan) return plan.error();

  bridge::ScriptListInput scripts{
      .window_label = record.label,
      .webview_label = record.label,
      .freeze_prototype = context_.config.app.security.freeze_prototype,
      .invoke_transport = options_.invoke_transport,
      .component_scripts = {},
      .request_scripts = options_.webview_scripts,
      .zoom_hotkeys = record.zoom_hotkeys_enabled,
  };
  for (const auto& component : components_) {
    if (auto script = component->page_script()) scripts.component_scripts.push_back(*script);
  }
  auto list = bridge::build_script_list(scripts);
  if (!list) return list.error();
  plan.value().init_scripts = std::move(list).value();

  NativeWindow* parent = nullptr;
  // plan_window has already refused a parent that is not registered, so this lookup finds an
  // entry.
  if (record.parent) parent = windows_.find(*record.parent)->second.native.get();

  auto native = platform_->create_window(plan.value(), parent);
  if (!native) return native.error();
  auto entry = windows_.emplace(record.label,
                                WindowEntry{std::move(native).value(),
                                            std::make_shared<access::WindowHandle>(record.label),
                                            {record.label}});
  // Loading waits for the registration, since the page's requests are matched to a web view
  // through windows_.
  entry.first->second.native->load_page();
  return {};
}

// A label that is not registered is ignored. After the last window the hook hears ExitRequested
// and the loop is stopped with status 0, whatever the hook does.
void Shell::on_window_destroyed(const std::string& label) {
  auto entry = windows_.find(label);
  if (entry == windows_.end()) return;
  windows_.erase(entry);
  // Once exit has been called, windows that close during the shutdown do not request a second
  // exit.
  if (windows_.empty() && !exiting_) {
    options_.on_event(*this, RunEvent::ExitRequested);
    exit(0);
  }
}

// The hook is asked first, then the components in order until one refuses. The web view's label
// plays no part.
bool Shell::allow_navigation(const std::string& /*webview_label*/, const std::string& url) {
  if (!options_.on_navigation(url)) return false;
  return std::all_of(components_.begin(), components_.end(),
                     [&url](const auto& component) { return component->allow_navigation(url); });
}

// Searches the web view lists of all windows. The returned pointer leads into windows_ and is
// valid until that entry is erased.
const Shell::WindowEntry* Shell::window_of_webview(std::string_view label) const {
  for (const auto& [window_label, entry] : windows_) {
    if (std::find(entry.webviews.begin(), entry.webviews.end(), label) != entry.webviews.end()) {
      return &entry;
    }
  }
  return nullptr;
}

std::optional<bridge::WebviewRef> Shell::find_webview(std::string_view label) const {
  const WindowEntry* entry = window_of_webview(label);
  if (!entry) return std::nullopt;
  return bridge::WebviewRef{std::string(label), entry->handle};
}

// An unknown web view is passed on as null, so the dispatcher still receives the request and its
// responder. The pointer is to a local and is good only during the call.
void Shell::on_ipc_request(const std::string& webview_label, bridge::HttpRequest request,
                           bridge::HttpResponder respond) {
  auto webview = find_webview(webview_label);
  dispatcher_->handle_scheme_request(webview ? &*webview : nullptr, std::move(request),
                                     std::move(respond));
}

void Shell::on_port_message(const std::string& webview_label, std::string_view document_url,
                            std::string_view message, bridge::PortResponder respond) {
  auto webview = find_webview(webview_label);
  // Without a responder from the platform, answers go back as scripts evaluated in the page. If
  // the web view is gone by then, the answer is dropped.
  if (!respond) {
    // The answer may come later: the web view is looked up again when it does.
    respond = bridge::evaluating_port_responder([this, webview_label](const std::string& script) {
      if (const WindowEntry* entry = window_of_webview(webview_label)) {
        entry->native->evaluate_script(script);
      }
    });
  }
  dispatcher_->handle_script_message(webview ? &*webview : nullptr, document_url, message,
                                     std::move(respond));
}

void Shell::exit(int status) {
  exiting_ = true;
  platform_->quit(status);
}

// On the main thread the task has finished when this returns, and an exception from it reaches the
// caller. From other threads, true means only that it was queued.
bool Shell::run_on_main_loop(std::function<void()> task) {
  if (std::this_thread::get_id() == main_thread_) {
    task();
    return true;
  }
  return platform_->run_on_main_loop(std::move(task));
}

bool Shell::has_window(std::string_view label) const {
  return windows_.contains(label);
}

}  // namespace zarv::app
