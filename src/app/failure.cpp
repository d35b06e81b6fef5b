/*
 * Formats failure reports and writes them to standard error, each built as one string first.
 */
#include "app/failure.hpp"

#include <cstdio>
#include <string>

namespace zarv::app {
namespace {

// Writes by length, so a null byte does not cut the text short, and flushes before the caller goes
// on.
void write_to_stderr(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

}  // namespace

void report_failure(std::string_view thread_name, std::string_view message) {
  write_to_stderr("thread '" + std::string(thread_name) + "' panicked:\n" + std::string(message) +
                  "\n");
}

std::string start_failure_text(std::string_view reason) {
  return "ZARV Terminal failed to start: " + std::string(reason);
}

void report_start_refusal(std::string_view reason) {
  write_to_stderr(start_failure_text(reason) + "\n");
}

}  // namespace zarv::app
