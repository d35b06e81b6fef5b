/*
 * Holds the fixed properties of each predefined menu kind and creates items, submenus and menus
 * from them. Each create function fills in the model first, then asks the factory for the native
 * object and stores it in the model, which owns it from then on. Creation runs from the inside
 * out: items are moved into their submenu, and submenus into the menu. Ids and native serials come
 * from the same counter, so the order of calls determines the numbers.
 */
#include "desktop/menu_model.hpp"

#include "desktop/menu_id.hpp"
#include "desktop/menu_text.hpp"

namespace zarv::desktop {
namespace {

using enum Modifier;

// Trimming matters when the application name is empty: "Hide " becomes "Hide". The result is
// copied because the trimmed view points into the local text.
std::string with_name(std::string_view prefix, std::string_view application_name) {
  std::string text(prefix);
  text += application_name;
  return std::string(trim_menu_text(text));
}

}  // namespace

// The "&" marks stay in the stored text; clean_menu_text removes them, turning "Cu&t" into "Cut".
// Hide, Quit and About insert the application name as it is, so an "&" in it counts as a mark too.
std::string default_item_text(PredefinedKind kind, std::string_view application_name) {
  switch (kind) {
    case PredefinedKind::Separator:
      return "";
    case PredefinedKind::Copy:
      return "&Copy";
    case PredefinedKind::Cut:
      return "Cu&t";
    case PredefinedKind::Paste:
      return "&Paste";
    case PredefinedKind::SelectAll:
      return "Select &All";
    case PredefinedKind::Undo:
      return "Undo";
    case PredefinedKind::Redo:
      return "Redo";
    case PredefinedKind::Minimize:
      return "&Minimize";
    case PredefinedKind::Maximize:
      return "Zoom";
    case PredefinedKind::Fullscreen:
      return "Toggle Full Screen";
    case PredefinedKind::Hide:
      return with_name("Hide ", application_name);
    case PredefinedKind::HideOthers:
      return "Hide Others";
    case PredefinedKind::ShowAll:
      return "Show All";
    case PredefinedKind::CloseWindow:
      return "C&lose Window";
    case PredefinedKind::Quit:
      return with_name("Quit ", application_name);
    case PredefinedKind::About:
      return with_name("About ", application_name);
    case PredefinedKind::Services:
      return "Services";
    case PredefinedKind::BringAllToFront:
      return "Bring All to Front";
  }
  // Every listed kind returns above; this covers a value outside the enumeration.
  return "";
}

std::optional<KeyEquivalent> default_key_equivalent(PredefinedKind kind) {
  switch (kind) {
    case PredefinedKind::Copy:
      return KeyEquivalent{'c', {Command}};
    case PredefinedKind::Cut:
      return KeyEquivalent{'x', {Command}};
    case PredefinedKind::Paste:
      return KeyEquivalent{'v', {Command}};
    case PredefinedKind::SelectAll:
      return KeyEquivalent{'a', {Command}};
    case PredefinedKind::Undo:
      return KeyEquivalent{'z', {Command}};
    case PredefinedKind::Redo:
      // Shares its letter with Undo; only the added Shift tells the two apart.
      return KeyEquivalent{'z', {Shift, Command}};
    case PredefinedKind::Minimize:
      return KeyEquivalent{'m', {Command}};
    case PredefinedKind::Fullscreen:
      return KeyEquivalent{'f', {Control, Command}};
    case PredefinedKind::Hide:
      return KeyEquivalent{'h', {Command}};
    case PredefinedKind::HideOthers:
      return KeyEquivalent{'h', {Option, Command}};
    case PredefinedKind::CloseWindow:
      return KeyEquivalent{'w', {Command}};
    case PredefinedKind::Quit:
      return KeyEquivalent{'q', {Command}};
    // Separator, Maximize, ShowAll, About, Services and BringAllToFront have no shortcut. A newly
    // added kind also lands here without a compiler warning.
    default:
      return std::nullopt;
  }
}

MenuAction item_action(PredefinedKind kind) {
  switch (kind) {
    case PredefinedKind::Separator:
      return MenuAction::None;
    case PredefinedKind::Copy:
      return MenuAction::Copy;
    case PredefinedKind::Cut:
      return MenuAction::Cut;
    case PredefinedKind::Paste:
      return MenuAction::Paste;
    case PredefinedKind::SelectAll:
      return MenuAction::SelectAll;
    case PredefinedKind::Undo:
      return MenuAction::Undo;
    case PredefinedKind::Redo:
      return MenuAction::Redo;
    case PredefinedKind::Minimize:
      return MenuAction::Miniaturize;
    case PredefinedKind::Maximize:
      return MenuAction::Zoom;
    case PredefinedKind::Fullscreen:
      return MenuAction::ToggleFullScreen;
    case PredefinedKind::Hide:
      return MenuAction::Hide;
    case PredefinedKind::HideOthers:
      return MenuAction::HideOtherApplications;
    case PredefinedKind::ShowAll:
      return MenuAction::UnhideAllApplications;
    case PredefinedKind::CloseWindow:
      return MenuAction::PerformClose;
    case PredefinedKind::Quit:
      return MenuAction::Terminate;
    case PredefinedKind::About:
      return MenuAction::ShowAboutPanel;
    case PredefinedKind::Services:
      // Like a separator, the Services entry has no action of its own to perform.
      return MenuAction::None;
    case PredefinedKind::BringAllToFront:
      return MenuAction::ArrangeInFront;
  }
  return MenuAction::None;
}

const std::string& entry_id(const MenuEntry& entry) {
  // The explicit return type keeps this a reference into the entry. Without it the lambda would
  // return a copy, and the function would hand out a dangling reference.
  return std::visit([](const auto& e) -> const std::string& { return e.id; }, entry);
}

// Searches in menu order and returns the first match. A submenu's own id is never matched, only
// those of its items. The pointer refers to an element owned by the menu, so it must not outlive
// it.
const PredefinedItem* find_item(const Menu& menu, std::string_view id) {
  for (const MenuEntry& entry : menu.entries) {
    if (const auto* item = std::get_if<PredefinedItem>(&entry)) {
      if (item->id == id) return item;
      continue;
    }
    // An entry is either an item or a submenu, so after the check above std::get finds a Submenu.
    for (const PredefinedItem& item : std::get<Submenu>(entry).items) {
      if (item.id == id) return &item;
    }
  }
  return nullptr;
}

Result<PredefinedItem> create_predefined_item(MenuFactory& factory, PredefinedKind kind,
                                              std::string_view application_name,
                                              std::optional<std::string> text,
                                              std::optional<AboutInfo> about) {
  PredefinedItem item;
  // The id is taken before the native call, so a failed creation still uses up a counter value.
  item.id = generate_menu_id();
  item.kind = kind;
  // A text that is given but empty is kept; only an absent one selects the default.
  item.text = text ? std::move(*text) : default_item_text(kind, application_name);
  item.key = default_key_equivalent(kind);
  item.action = item_action(kind);
  // Details passed for another kind are dropped.
  if (kind == PredefinedKind::About) item.about = std::move(about);

  // During this call item.native is still null and item is a local that is moved out afterwards,
  // so a factory must not keep its address. The same holds for submenus and menus below.
  auto native = factory.create_item(item);
  if (!native) return native.error();
  item.native = std::move(native).value();
  return item;
}

Result<Submenu> create_submenu(MenuFactory& factory, std::optional<std::string> id,
                               std::string text, std::vector<PredefinedItem> items) {
  Submenu submenu;
  // With a generated id the submenu takes two counter values in a row, for example id "18" and
  // native serial 19. With a given id it takes only the serial.
  submenu.id = id ? std::move(*id) : generate_menu_id();
  submenu.text = std::move(text);
  submenu.items = std::move(items);
  submenu.native_serial = next_menu_serial();

  auto native = factory.create_submenu(submenu);
  if (!native) return native.error();
  submenu.native = std::move(native).value();
  return submenu;
}

Result<Menu> create_menu(MenuFactory& factory, std::vector<MenuEntry> entries) {
  Menu menu;
  // Entries already hold their ids by now, so the menu's id and serial are drawn after theirs.
  menu.id = generate_menu_id();
  menu.entries = std::move(entries);
  menu.native_serial = next_menu_serial();

  auto native = factory.create_menu(menu);
  if (!native) return native.error();
  menu.native = std::move(native).value();
  return menu;
}

}  // namespace zarv::desktop
