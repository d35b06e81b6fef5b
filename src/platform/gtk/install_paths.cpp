/*
 * Builds absolute paths with GLib, copying each result into a std::string and freeing GLib's
 * buffers.
 */
#include "platform/gtk/install_paths.hpp"

#include <glib.h>

namespace zarv::gtk {

std::string canonical_path(const char* path) {
  char* resolved = g_canonicalize_filename(path, nullptr);
  std::string result = resolved;
  g_free(resolved);
  return result;
}

std::string beside_executable(const char* relative) {
  std::string result;
  if (char* executable = g_file_read_link("/proc/self/exe", nullptr)) {
    char* folder = g_path_get_dirname(executable);
    char* path = g_build_filename(folder, relative, nullptr);
    // With the executable at /opt/app/bin/run, "../lib/x.so" joins to /opt/app/bin/../lib/x.so and
    // comes out as /opt/app/lib/x.so.
    result = canonical_path(path);
    g_free(path);
    g_free(folder);
    g_free(executable);
  }
  return result;
}

}  // namespace zarv::gtk
