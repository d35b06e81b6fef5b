#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "base/result.hpp"

namespace zarv::app {

inline constexpr std::size_t kContextStackSize = 8 * 1024 * 1024;

// Runs `body` on a new thread with the given stack size and name, and waits for it. An exception
// that leaves `body` is reported as that thread's failure and gives false. An error means the
// thread could not be created; its text is the operating system's.
Result<bool> run_on_thread(const std::string& name, std::size_t stack_size,
                           std::function<void()> body);

}  // namespace zarv::app
