#pragma once

namespace zarv::gtk {

// Chooses how the toolkit draws the windows: with GL where the machine has a GPU, else with its
// cairo renderer. Without a GPU, Mesa's software rasteriser would run the GL renderer and compile
// its shaders on the main thread at each launch's first frame, which the page's processes wait
// on; cairo draws the same window sooner. A renderer named in GSK_RENDERER is kept. Call before
// the toolkit starts.
void choose_toolkit_renderer();

}  // namespace zarv::gtk
