#include "platform/gtk/gtk_menus.hpp"

#include <webkit/webkit.h>

#include <optional>

#include "desktop/menu_text.hpp"
#include "platform/gtk/menu_label.hpp"
#include "platform/gtk/page_focus.hpp"

namespace zarv::gtk {
namespace {

using desktop::Modifier;

// What a native item, submenu or menu is made of.
class GtkMenuObject final : public desktop::NativeMenuObject {
 public:
  ~GtkMenuObject() override {
    if (action_name.empty()) return;
    std::string detailed = "app." + action_name;
    const char* no_accels[] = {nullptr};
    gtk_application_set_accels_for_action(application.get(), detailed.c_str(), no_accels);
    g_action_map_remove_action(G_ACTION_MAP(application.get()), action_name.c_str());
  }

  bool separator = false;
  GObjectPtr<GMenuItem> item;  // what a parent menu appends
  GObjectPtr<GMenu> model;     // the entries of a submenu or menu
  // An item's action, taken out of the application again when the item is released.
  GObjectPtr<GtkApplication> application;
  std::string action_name;
};

const GtkMenuObject& native_of(const desktop::NativeMenuObject* native) {
  return *static_cast<const GtkMenuObject*>(native);
}

// Linux terminals leave plain Ctrl keys to the program in the terminal, so Command becomes
// Ctrl+Shift; Shift+Command+Z (redo) becomes Ctrl+Shift+Y and full screen is F11.
std::optional<std::string> accelerator(const desktop::KeyEquivalent& key) {
  if (key.modifiers == desktop::Modifiers{Modifier::Command}) {
    return std::string("<Control><Shift>") + key.key;
  }
  if (key.modifiers == desktop::Modifiers{Modifier::Shift, Modifier::Command} && key.key == 'z') {
    return "<Control><Shift>y";
  }
  if (key.modifiers == desktop::Modifiers{Modifier::Control, Modifier::Command} && key.key == 'f') {
    return "F11";
  }
  return std::nullopt;
}

// An action that is never enabled, named by the entries with nothing to do so that GTK shows them
// greyed.
constexpr const char* kUnavailableAction = "unavailable";

// Whether this platform carries out the system action; the items of the others are greyed.
bool can_perform(desktop::MenuAction action) {
  return action != desktop::MenuAction::HideOtherApplications;  // no Linux counterpart
}

// A parent menu's entry for a submenu. One with no entries is greyed, in a menu and in the bar
// (attach_menu_bar).
GObjectPtr<GMenuItem> submenu_entry(const std::string& label, GMenuModel* entries) {
  GObjectPtr<GMenuItem> entry(g_menu_item_new_submenu(label.c_str(), entries));
  if (g_menu_model_get_n_items(entries) == 0) {
    g_menu_item_set_action_and_target_value(
        entry.get(), (std::string("app.") + kUnavailableAction).c_str(), nullptr);
  }
  return entry;
}

struct ActivationTarget {
  std::shared_ptr<desktop::MenuActivationRoute> route;
  std::string item_id;
};

void on_item_activated(GSimpleAction*, GVariant*, gpointer data) {
  auto* target = static_cast<ActivationTarget*>(data);
  target->route->deliver(desktop::MenuActivation{target->item_id});
}

// The page of the active window gets the keyboard back first: a command chosen in the menu bar
// runs while the menu's item has it.
void edit(GtkApplication* application, const char* command) {
  if (WebKitWebView* page = give_keyboard_to_page(gtk_application_get_active_window(application))) {
    webkit_web_view_execute_editing_command(page, command);
  }
}

// Presenting or minimizing a window can reorder the application's list, so this walks a copy.
template <typename F>
void for_each_window(GtkApplication* application, F f) {
  GList* windows = g_list_copy_deep(
      gtk_application_get_windows(application),
      [](gconstpointer window, gpointer) { return g_object_ref(const_cast<gpointer>(window)); },
      nullptr);
  for (GList* w = windows; w; w = w->next) f(GTK_WINDOW(w->data));
  g_list_free_full(windows, g_object_unref);
}

}  // namespace

GtkMenus::GtkMenus(GtkApplication* application, const app::AppContext& context)
    : application_(GObjectPtr<GtkApplication>::ref(application)),
      route_(std::make_shared<desktop::MenuActivationRoute>()) {
  // The name the menus are titled with, as a bundle's product name would be. GLib warns when it
  // is set twice in a process.
  static bool named = false;
  if (!named) {
    named = true;
    g_set_application_name(context.config.product_name.value_or(context.package_info.name).c_str());
  }
  GObjectPtr<GSimpleAction> unavailable(g_simple_action_new(kUnavailableAction, nullptr));
  g_simple_action_set_enabled(unavailable.get(), FALSE);
  g_action_map_add_action(G_ACTION_MAP(application), G_ACTION(unavailable.get()));
  startup_handler_ =
      g_signal_connect(application, "startup", G_CALLBACK(&GtkMenus::on_startup), this);
}

GtkMenus::~GtkMenus() {
  g_signal_handler_disconnect(application_.get(), startup_handler_);
  g_action_map_remove_action(G_ACTION_MAP(application_.get()), kUnavailableAction);
}

void GtkMenus::on_startup(GApplication*, gpointer self) {
  auto* menus = static_cast<GtkMenus*>(self);
  if (menus->main_menu_) {
    gtk_application_set_menubar(menus->application_.get(), menus->main_menu_.get());
  }
}

std::string GtkMenus::application_name() const {
  const char* name = g_get_application_name();
  return name ? name : "";
}

void GtkMenus::route_activations(desktop::MenuActivationRoute route) {
  *route_ = std::move(route);
}

Result<std::unique_ptr<desktop::NativeMenuObject>> GtkMenus::create_item(
    const desktop::PredefinedItem& item) {
  auto native = std::make_unique<GtkMenuObject>();
  if (item.kind == desktop::PredefinedKind::Separator) {
    native->separator = true;
    return std::unique_ptr<desktop::NativeMenuObject>(std::move(native));
  }
  std::string label = menu_label(desktop::clean_menu_text(item.text));
  if (item.kind == desktop::PredefinedKind::Services) {
    // Linux has no services; the submenu stays empty.
    GObjectPtr<GMenu> services(g_menu_new());
    native->item = submenu_entry(label, G_MENU_MODEL(services.get()));
    return std::unique_ptr<desktop::NativeMenuObject>(std::move(native));
  }

  std::string action_name = "menu-item-" + item.id;
  if (!g_action_name_is_valid(action_name.c_str())) {
    return Error{"menu item id `" + item.id + "` cannot name an action"};
  }
  GObjectPtr<GSimpleAction> action(g_simple_action_new(action_name.c_str(), nullptr));
  g_simple_action_set_enabled(action.get(), item.enabled && can_perform(item.action));
  g_signal_connect_data(
      action.get(), "activate", G_CALLBACK(on_item_activated),
      new ActivationTarget{route_, item.id},
      [](gpointer data, GClosure*) { delete static_cast<ActivationTarget*>(data); },
      GConnectFlags{});
  g_action_map_add_action(G_ACTION_MAP(application_.get()), G_ACTION(action.get()));
  native->application = GObjectPtr<GtkApplication>::ref(application_.get());
  native->action_name = action_name;

  std::string detailed = "app." + action_name;
  native->item = GObjectPtr(g_menu_item_new(label.c_str(), detailed.c_str()));
  if (item.key) {
    if (auto accel = accelerator(*item.key)) {
      const char* accels[] = {accel->c_str(), nullptr};
      gtk_application_set_accels_for_action(application_.get(), detailed.c_str(), accels);
    }
  }
  return std::unique_ptr<desktop::NativeMenuObject>(std::move(native));
}

Result<std::unique_ptr<desktop::NativeMenuObject>> GtkMenus::create_submenu(
    const desktop::Submenu& submenu) {
  auto native = std::make_unique<GtkMenuObject>();
  native->model = GObjectPtr(g_menu_new());
  // Separators become section boundaries; empty sections are left out.
  GObjectPtr<GMenu> section(g_menu_new());
  auto close_section = [&] {
    if (g_menu_model_get_n_items(G_MENU_MODEL(section.get())) == 0) return;
    g_menu_append_section(native->model.get(), nullptr, G_MENU_MODEL(section.get()));
    section = GObjectPtr(g_menu_new());
  };
  for (const desktop::PredefinedItem& item : submenu.items) {
    const GtkMenuObject& child = native_of(item.native.get());
    if (child.separator) {
      close_section();
    } else {
      g_menu_append_item(section.get(), child.item.get());
    }
  }
  close_section();

  std::string label = menu_label(desktop::clean_menu_text(submenu.text));
  native->item = submenu_entry(label, G_MENU_MODEL(native->model.get()));
  return std::unique_ptr<desktop::NativeMenuObject>(std::move(native));
}

Result<std::unique_ptr<desktop::NativeMenuObject>> GtkMenus::create_menu(
    const desktop::Menu& menu) {
  auto native = std::make_unique<GtkMenuObject>();
  native->model = GObjectPtr(g_menu_new());
  for (const desktop::MenuEntry& entry : menu.entries) {
    const GtkMenuObject& child =
        native_of(std::visit([](const auto& e) { return e.native.get(); }, entry));
    if (!child.separator) g_menu_append_item(native->model.get(), child.item.get());
  }
  return std::unique_ptr<desktop::NativeMenuObject>(std::move(native));
}

Result<void> GtkMenus::set_main_menu(const desktop::Menu& menu) {
  main_menu_ = GObjectPtr<GMenuModel>::ref(G_MENU_MODEL(native_of(menu.native.get()).model.get()));
  if (g_application_get_is_registered(G_APPLICATION(application_.get()))) {
    gtk_application_set_menubar(application_.get(), main_menu_.get());
  }
  return {};
}

Result<void> GtkMenus::set_windows_menu(const desktop::Submenu& submenu) {
  window_list_.reset();
  window_list_ = std::make_unique<WindowListMenu>(application_.get(),
                                                  native_of(submenu.native.get()).model.get());
  return {};
}

Result<void> GtkMenus::set_help_menu(const desktop::Submenu&) {
  // GTK has no help menu of the system's; the submenu is shown as it is.
  return {};
}

void GtkMenus::perform(const desktop::PredefinedItem& item) {
  GtkApplication* application = application_.get();
  GtkWindow* active = gtk_application_get_active_window(application);
  switch (item.action) {
    case desktop::MenuAction::Copy:
      return edit(application, WEBKIT_EDITING_COMMAND_COPY);
    case desktop::MenuAction::Cut:
      return edit(application, WEBKIT_EDITING_COMMAND_CUT);
    case desktop::MenuAction::Paste:
      return edit(application, WEBKIT_EDITING_COMMAND_PASTE);
    case desktop::MenuAction::SelectAll:
      return edit(application, WEBKIT_EDITING_COMMAND_SELECT_ALL);
    case desktop::MenuAction::Undo:
      return edit(application, WEBKIT_EDITING_COMMAND_UNDO);
    case desktop::MenuAction::Redo:
      return edit(application, WEBKIT_EDITING_COMMAND_REDO);
    case desktop::MenuAction::Miniaturize:
      if (active) gtk_window_minimize(active);
      return;
    case desktop::MenuAction::Zoom:
      if (!active) return;
      if (gtk_window_is_maximized(active)) {
        gtk_window_unmaximize(active);
      } else {
        gtk_window_maximize(active);
      }
      return;
    case desktop::MenuAction::ToggleFullScreen:
      if (!active) return;
      if (gtk_window_is_fullscreen(active)) {
        gtk_window_unfullscreen(active);
      } else {
        gtk_window_fullscreen(active);
      }
      return;
    case desktop::MenuAction::PerformClose:
      // The window's normal close request, as its close button raises.
      if (active) gtk_window_close(active);
      return;
    case desktop::MenuAction::Hide:
      for_each_window(application, [](GtkWindow* window) { gtk_window_minimize(window); });
      return;
    case desktop::MenuAction::UnhideAllApplications:
    case desktop::MenuAction::ArrangeInFront:
      for_each_window(application, [](GtkWindow* window) {
        if (gtk_widget_get_visible(GTK_WIDGET(window))) gtk_window_present(window);
      });
      return;
    case desktop::MenuAction::ShowAboutPanel:
      return about_.show(application, item.about);
    case desktop::MenuAction::HideOtherApplications:  // greyed (can_perform)
    case desktop::MenuAction::Terminate:              // the shell's own
    case desktop::MenuAction::None:
      return;
  }
}

}  // namespace zarv::gtk
