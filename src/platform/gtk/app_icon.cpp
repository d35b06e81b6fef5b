#include "platform/gtk/app_icon.hpp"

#include <gtk/gtk.h>

#include <string>

namespace zarv::gtk {
namespace {

std::string canonical(const char* path) {
  char* resolved = g_canonicalize_filename(path, nullptr);
  std::string result = resolved;
  g_free(resolved);
  return result;
}

// The icons of an installation under any prefix, and of the build tree, which has the same layout.
std::string icons_beside_executable() {
  std::string directory;
  if (char* executable = g_file_read_link("/proc/self/exe", nullptr)) {
    char* bin = g_path_get_dirname(executable);
    char* path = g_build_filename(bin, "..", "share", "icons", nullptr);
    directory = canonical(path);
    g_free(path);
    g_free(bin);
    g_free(executable);
  }
  return directory;
}

void add_icon_search_path(GtkIconTheme* theme, const std::string& directory) {
  if (directory.empty() || !g_file_test(directory.c_str(), G_FILE_TEST_IS_DIR)) return;
  char** paths = gtk_icon_theme_get_search_path(theme);
  bool known = false;
  for (char** path = paths; path && *path && !known; ++path) known = canonical(*path) == directory;
  g_strfreev(paths);
  if (!known) gtk_icon_theme_add_search_path(theme, directory.c_str());
}

}  // namespace

void use_application_icon(GApplication* application) {
  if (GdkDisplay* display = gdk_display_get_default()) {
    add_icon_search_path(gtk_icon_theme_get_for_display(display), icons_beside_executable());
  }
  gtk_window_set_default_icon_name(g_application_get_application_id(application));
}

}  // namespace zarv::gtk
