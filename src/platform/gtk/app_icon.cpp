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
  // Loading every size of the icon and handing it to the window system takes tens of
  // milliseconds, which the first window would spend before its first frame. It is done once the
  // main loop has nothing else to do, while the page's processes start; the windows shown by then
  // get the icon, and every later one gets it as the default.
  g_idle_add_full(
      G_PRIORITY_LOW,
      [](gpointer data) -> gboolean {
        const char* name = g_application_get_application_id(G_APPLICATION(data));
        if (!name) return G_SOURCE_REMOVE;
        GList* windows = gtk_window_list_toplevels();
        for (GList* item = windows; item; item = item->next) {
          GtkWindow* window = GTK_WINDOW(item->data);
          if (!gtk_window_get_icon_name(window)) gtk_window_set_icon_name(window, name);
        }
        g_list_free(windows);
        gtk_window_set_default_icon_name(name);
        return G_SOURCE_REMOVE;
      },
      g_object_ref(application), g_object_unref);
}

}  // namespace zarv::gtk
