#include "platform/gtk/app_icon.hpp"

#include <gtk/gtk.h>

#include <string>

#include "platform/gtk/install_paths.hpp"

namespace zarv::gtk {
namespace {

void add_icon_search_path(GtkIconTheme* theme, const std::string& directory) {
  if (directory.empty() || !g_file_test(directory.c_str(), G_FILE_TEST_IS_DIR)) return;
  char** paths = gtk_icon_theme_get_search_path(theme);
  bool known = false;
  for (char** path = paths; path && *path && !known; ++path)
    known = canonical_path(*path) == directory;
  g_strfreev(paths);
  if (!known) gtk_icon_theme_add_search_path(theme, directory.c_str());
}

}  // namespace

void use_application_icon(GApplication* application) {
  if (GdkDisplay* display = gdk_display_get_default()) {
    add_icon_search_path(gtk_icon_theme_get_for_display(display),
                         beside_executable("../share/icons"));
  }
  gtk_window_set_default_icon_name(g_application_get_application_id(application));
}

}  // namespace zarv::gtk
