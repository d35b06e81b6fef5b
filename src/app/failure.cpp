#include "app/failure.hpp"

#include <cstdio>
#include <string>

namespace zarv::app {

void report_failure(std::string_view thread_name, std::string_view message) {
  std::string text = "thread '" + std::string(thread_name) + "' panicked:\n" +
                     std::string(message) + "\n";
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

}  // namespace zarv::app
