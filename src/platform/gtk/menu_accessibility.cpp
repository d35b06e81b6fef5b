#include "platform/gtk/menu_accessibility.hpp"

#include <gtk/gtk.h>

namespace zarv::gtk {
namespace {

bool is_menu_item(GtkWidget* widget) {
  switch (gtk_accessible_get_accessible_role(GTK_ACCESSIBLE(widget))) {
    case GTK_ACCESSIBLE_ROLE_MENU_ITEM:
    case GTK_ACCESSIBLE_ROLE_MENU_ITEM_CHECKBOX:
    case GTK_ACCESSIBLE_ROLE_MENU_ITEM_RADIO:
      return true;
    default:
      return false;
  }
}

GtkLabel* first_label(GtkWidget* item) {
  for (GtkWidget* child = gtk_widget_get_first_child(item); child;
       child = gtk_widget_get_next_sibling(child)) {
    if (GTK_IS_LABEL(child)) return GTK_LABEL(child);
  }
  return nullptr;
}

// Names the item after the text its label shows (without mnemonic marks) where GTK hides that
// label; where it does not, GTK names the item by it already.
void name_item(GtkWidget* item) {
  GtkLabel* label = first_label(item);
  if (!label) return;
  const GtkAccessibleRole role = gtk_accessible_get_accessible_role(GTK_ACCESSIBLE(label));
  const char* text = gtk_label_get_text(label);
  if ((role == GTK_ACCESSIBLE_ROLE_PRESENTATION || role == GTK_ACCESSIBLE_ROLE_NONE) && *text) {
    // A name given by a hidden label would win over the item's own, and is empty.
    gtk_accessible_reset_relation(GTK_ACCESSIBLE(item), GTK_ACCESSIBLE_RELATION_LABELLED_BY);
    gtk_accessible_update_property(GTK_ACCESSIBLE(item), GTK_ACCESSIBLE_PROPERTY_LABEL, text, -1);
  }
}

// The pages of the stacks below `widget` in the same menu (a submenu's own are named with it).
void name_stack_pages(GtkWidget* widget, const char* text) {
  if (GTK_IS_POPOVER_MENU(widget)) return;
  if (GTK_IS_STACK(widget)) {
    for (GtkWidget* child = gtk_widget_get_first_child(widget); child;
         child = gtk_widget_get_next_sibling(child)) {
      GtkStackPage* page = gtk_stack_get_page(GTK_STACK(widget), child);
      gtk_accessible_update_property(GTK_ACCESSIBLE(page), GTK_ACCESSIBLE_PROPERTY_LABEL, text, -1);
    }
    return;
  }
  for (GtkWidget* child = gtk_widget_get_first_child(widget); child;
       child = gtk_widget_get_next_sibling(child)) {
    name_stack_pages(child, text);
  }
}

// Menu items and their submenus, at any depth below `widget`.
void name_items_below(GtkWidget* widget) {
  for (GtkWidget* child = gtk_widget_get_first_child(widget); child;
       child = gtk_widget_get_next_sibling(child)) {
    if (is_menu_item(child)) name_item(child);
    name_items_below(child);
  }
}

// GTK 4.8 names a menu, and the page of the stack that holds its items, by their classes
// ("GtkPopoverMenu menu", "GtkStackPage panel"): both take the label of the item that opens the
// menu, in the bar or in the menu above. The page's context menu has no such item.
void name_menu(GtkWidget* menu) {
  GtkWidget* opener = gtk_widget_get_parent(menu);
  GtkLabel* label = opener && is_menu_item(opener) ? first_label(opener) : nullptr;
  if (!label || !*gtk_label_get_text(label)) return;
  const char* text = gtk_label_get_text(label);
  gtk_accessible_update_property(GTK_ACCESSIBLE(menu), GTK_ACCESSIBLE_PROPERTY_LABEL, text, -1);
  for (GtkWidget* child = gtk_widget_get_first_child(menu); child;
       child = gtk_widget_get_next_sibling(child)) {
    name_stack_pages(child, text);
  }
}

gboolean on_map(GSignalInvocationHint*, guint, const GValue* parameters, gpointer) {
  auto* widget = static_cast<GObject*>(g_value_get_object(&parameters[0]));
  if (GTK_IS_POPOVER_MENU(widget)) {
    name_menu(GTK_WIDGET(widget));
    name_items_below(GTK_WIDGET(widget));
  }
  return TRUE;  // stays installed
}

}  // namespace

void name_menu_items_for_assistive_technologies() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  g_signal_add_emission_hook(g_signal_lookup("map", GTK_TYPE_WIDGET), 0, on_map, nullptr, nullptr);
}

}  // namespace zarv::gtk
