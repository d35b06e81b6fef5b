#pragma once

#include <webkit/webkit.h>

namespace zarv::gtk {

enum class Frames { All, MainOnly };

// Runs the script at the start of every document of those frames, before any of the page's own.
void add_document_start_script(WebKitUserContentManager* scripts, const char* text, Frames frames);

// The script world of the shell's own scripts that page code must not reach, and their message
// handlers; one world for all of them, as each costs every document a global object of its own.
inline constexpr const char* kShellWorld = "zarv-shell";

// Runs the script in the shell's world at the start of every document of the main frame.
void add_shell_world_script(WebKitUserContentManager* scripts, const char* text);

}  // namespace zarv::gtk
