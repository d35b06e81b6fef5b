#pragma once

#include <string_view>

namespace zarv::app {

// Exit status of every start-up failure.
inline constexpr int kStartupFailureStatus = 101;

// Writes the report of a thread that could not go on: a line naming the thread, then the message.
void report_failure(std::string_view thread_name, std::string_view message);

}  // namespace zarv::app
