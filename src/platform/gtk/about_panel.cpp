/*
 * Shows the GTK About dialog, one at a time. The first show creates the dialog, fills it from the
 * AboutInfo and remembers it in dialog_; while it exists, later calls only bring it to the front.
 * A GLib weak pointer resets dialog_ to null when the dialog goes away, so the next show builds a
 * new one.
 */
#include "platform/gtk/about_panel.hpp"

#include <string>
#include <vector>

#include "platform/gtk/glib_ptr.hpp"

namespace zarv::gtk {
namespace {

// The caller receives a reference to the texture and must release it.
GdkTexture* icon_texture(const app::WindowIcon& icon) {
  GBytes* bytes = g_bytes_new(icon.rgba.data(), icon.rgba.size());
  GdkTexture* texture =
      gdk_memory_texture_new(static_cast<int>(icon.width), static_cast<int>(icon.height),
                             GDK_MEMORY_R8G8B8A8, bytes, icon.width * 4);
  // The texture keeps its own reference to the bytes, so only the local one is dropped.
  g_bytes_unref(bytes);
  return texture;
}

void fill(GtkAboutDialog* dialog, const desktop::AboutInfo& about) {
  if (about.name) gtk_about_dialog_set_program_name(dialog, about.name->c_str());
  if (about.version || about.short_version) {
    // Written as the macOS panel does: "short (full)" when both are known.
    std::string version = about.short_version.value_or(*about.version);
    if (about.short_version && about.version) version += " (" + *about.version + ")";
    gtk_about_dialog_set_version(dialog, version.c_str());
  }
  if (about.authors) {
    std::vector<const char*> authors;
    for (const std::string& author : *about.authors) authors.push_back(author.c_str());
    // GTK finds the end of the array by this null pointer. The strings are borrowed from about,
    // which outlives the call.
    authors.push_back(nullptr);
    gtk_about_dialog_set_authors(dialog, authors.data());
  }
  if (about.comments) gtk_about_dialog_set_comments(dialog, about.comments->c_str());
  if (about.copyright) gtk_about_dialog_set_copyright(dialog, about.copyright->c_str());
  if (about.license) gtk_about_dialog_set_license(dialog, about.license->c_str());
  if (about.website) gtk_about_dialog_set_website(dialog, about.website->c_str());
  if (about.website_label) {
    gtk_about_dialog_set_website_label(dialog, about.website_label->c_str());
  }
  if (about.icon) {
    GObjectPtr<GdkTexture> logo(icon_texture(*about.icon));
    gtk_about_dialog_set_logo(dialog, GDK_PAINTABLE(logo.get()));
  }
  // Credits are free text on macOS; GtkAboutDialog has no place for them.
}

}  // namespace

AboutPanel::~AboutPanel() {
  // GLib holds the address of the dialog_ member. Without this, a dialog that outlives the panel
  // would later write null into freed memory.
  if (dialog_)
    g_object_remove_weak_pointer(G_OBJECT(dialog_), reinterpret_cast<gpointer*>(&dialog_));
}

void AboutPanel::show(GtkApplication* application, const std::optional<desktop::AboutInfo>& about) {
  // The about details passed in are ignored here; the open dialog keeps those it was created with.
  if (dialog_) {
    gtk_window_present(dialog_);
    return;
  }
  auto* dialog = GTK_ABOUT_DIALOG(gtk_about_dialog_new());
  if (about) fill(dialog, *about);
  dialog_ = GTK_WINDOW(dialog);
  // dialog_ must be set before this call, since the weak pointer clears that same variable. The
  // panel must not change its address while registered.
  g_object_add_weak_pointer(G_OBJECT(dialog_), reinterpret_cast<gpointer*>(&dialog_));
  // Without an active window the dialog opens with no parent.
  if (GtkWindow* active = gtk_application_get_active_window(application)) {
    gtk_window_set_transient_for(dialog_, active);
  }
  gtk_window_set_application(dialog_, application);
  gtk_window_present(dialog_);
}

}  // namespace zarv::gtk
