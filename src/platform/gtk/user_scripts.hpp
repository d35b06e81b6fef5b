#pragma once

#include <webkit/webkit.h>

namespace zarv::gtk {

enum class Frames { All, MainOnly };

// Runs the script at the start of every document of those frames, before any of the page's own.
void add_document_start_script(WebKitUserContentManager* scripts, const char* text, Frames frames);

}  // namespace zarv::gtk
