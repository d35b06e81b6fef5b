#pragma once

#include <webkit/webkit.h>

#include <cstdio>
#include <ctime>

namespace zarv::bench {

// At the first finished page load, writes "load-finished <CLOCK_MONOTONIC nanoseconds>" to
// standard output, the line the runner reads, and says so; false for every other load event.
inline bool stamp_first_load_finished(WebKitLoadEvent event) {
  static bool stamped = false;
  if (event != WEBKIT_LOAD_FINISHED || stamped) return false;
  stamped = true;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  std::printf("load-finished %lld\n",
              static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
  std::fflush(stdout);
  return true;
}

}  // namespace zarv::bench
