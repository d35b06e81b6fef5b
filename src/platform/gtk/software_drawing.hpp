#pragma once

#include <webkit/webkit.h>

namespace zarv::gtk {

// GL draws in software where the machine has no GPU (no DRM render node) or
// LIBGL_ALWAYS_SOFTWARE asks for it: Mesa's software rasteriser then runs it, and compiles each
// renderer's shaders on the drawing thread the first time it draws.

// Chooses how the toolkit draws the windows: with GL where GL has a GPU, else with its cairo
// renderer, which draws the same window sooner and with less memory than GL on the software
// rasteriser (whose shaders the main thread compiles at each launch's first frame, while the
// page's processes wait on it). A renderer named in GSK_RENDERER is kept. Call before the
// toolkit starts.
void choose_toolkit_renderer();

// The same for the engine: where GL draws in software, the engine draws the page without its GL
// compositing, which the software rasteriser would run later and with more memory (the page's
// WebGL keeps working).
void choose_page_drawing(WebKitSettings* settings);

// Where the engine draws the page that way, the page scripts that keep what it draws up to date:
// without GL compositing it shows some WebGL canvases a frame late.
void keep_page_drawing_current(WebKitUserContentManager* scripts);

}  // namespace zarv::gtk
