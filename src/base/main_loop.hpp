#pragma once

#include <functional>

namespace zarv::base {

// Runs a task on the main loop, the thread that owns the windows, the web views and the menus;
// callable from any thread. False when the loop is gone and the task was dropped. Each holder
// says whether a call made on the main thread itself runs the task at once or queues it.
using MainLoopRunner = std::function<bool(std::function<void()>)>;

}  // namespace zarv::base
