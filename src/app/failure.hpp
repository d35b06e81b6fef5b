#pragma once

#include <string>
#include <string_view>

namespace zarv::app {

// Exit status of every start-up failure.
inline constexpr int kStartupFailureStatus = 101;

// Writes the report of a thread that could not go on: a line naming the thread, then the message.
void report_failure(std::string_view thread_name, std::string_view message);

// "ZARV Terminal failed to start: " and the reason.
std::string start_failure_text(std::string_view reason);

// Writes the one line of a start that was refused before anything was shown, as
// start_failure_text gives it.
void report_start_refusal(std::string_view reason);

}  // namespace zarv::app
