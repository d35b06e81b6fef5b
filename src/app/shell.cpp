#include "app/shell.hpp"

#include <algorithm>

#include "app/failure.hpp"
#include "app/page_url.hpp"
#include "app/window_plan.hpp"
#include "desktop/default_menu.hpp"

namespace zarv::app {

Shell::Shell(ShellBuilder builder, Context context, std::vector<std::string> args)
    : builder_(std::move(builder)),
      context_(std::move(context)),
      app_base_url_(::zarv::app::app_base_url(context_.config)),
      environment_{std::move(args)},
      main_thread_(std::this_thread::get_id()) {}

Shell::~Shell() {
  // Windows and menus go before the platform that made them.
  windows_.clear();
  menus_.clear();
  platform_.reset();
}

Result<std::unique_ptr<Shell>> Shell::build(ShellBuilder builder, Context context,
                                            std::vector<std::string> args,
                                            const PlatformFactory& create_platform) {
  std::unique_ptr<Shell> shell(new Shell(std::move(builder), std::move(context), std::move(args)));

  auto platform = create_platform(shell->context_, *shell);
  if (!platform) return platform.error();
  shell->platform_ = std::move(platform).value();

  // Menu activations always come back through the event loop, even from the main thread.
  Shell* self = shell.get();
  self->platform_->menus().route_activations(desktop::MenuActivationRoute(
      [self](std::function<void()> task) { return self->platform_->post(std::move(task)); },
      [self](const desktop::MenuActivation& activation) { self->on_menu_activation(activation); }));
  if (self->builder_.default_menu) {
    if (auto installed = self->install_default_menu(); !installed) return installed.error();
  }

  shell->components_ = builtin_components();
  shell->components_.push_back(channel_component());
  for (auto& component : shell->components_) {
    if (auto initialized = component->initialize(); !initialized) return initialized.error();
  }
  return shell;
}

Result<void> Shell::install_default_menu() {
  desktop::MenuPlatform& menus = platform_->menus();
  auto menu = desktop::build_default_menu(menus, menus.application_name(), context_.package_info,
                                          context_.config);
  if (!menu) return menu.error();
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

int Shell::run() {
  main_thread_ = std::this_thread::get_id();
  int status = platform_->run();
  builder_.on_event(*this, RunEvent::Exit);
  return status;
}

void Shell::on_launched() {
  builder_.on_event(*this, RunEvent::Ready);
  if (setup_done_) return;
  setup_done_ = true;

  Result<void> setup;
  for (const WindowConfig& record : context_.config.app.windows) {
    if (!record.create) continue;
    setup = create_window(record);
    if (!setup) break;
  }
  if (setup) setup = builder_.setup(*this);
  if (!setup) {
    report_failure("main", "Failed to setup app: " + setup.error().message);
    exit(kStartupFailureStatus);
  }
}

Result<void> Shell::create_window(const WindowConfig& record) {
  auto has_webview = [this](std::string_view label) {
    return std::any_of(windows_.begin(), windows_.end(), [label](const auto& entry) {
      const auto& webviews = entry.second.webviews;
      return std::find(webviews.begin(), webviews.end(), label) != webviews.end();
    });
  };
  LabelLookup labels{[this](std::string_view label) { return has_window(label); }, has_webview};

  auto plan = plan_window(record, app_base_url_, labels);
  if (!plan) return plan.error();

  NativeWindow* parent = nullptr;
  if (record.parent) parent = windows_.find(*record.parent)->second.native.get();

  auto native = platform_->create_window(plan.value(), parent);
  if (!native) return native.error();
  auto entry = windows_.emplace(record.label, WindowEntry{std::move(native).value(), {record.label}});
  entry.first->second.native->load_page();
  return {};
}

void Shell::on_window_destroyed(const std::string& label) {
  auto entry = windows_.find(label);
  if (entry == windows_.end()) return;
  windows_.erase(entry);
  if (windows_.empty() && !exiting_) {
    builder_.on_event(*this, RunEvent::ExitRequested);
    exit(0);
  }
}

void Shell::exit(int status) {
  exiting_ = true;
  platform_->quit(status);
}

bool Shell::run_on_main_thread(std::function<void()> task) {
  if (std::this_thread::get_id() == main_thread_) {
    task();
    return true;
  }
  return platform_->post(std::move(task));
}

bool Shell::has_window(std::string_view label) const { return windows_.contains(label); }

}  // namespace zarv::app
