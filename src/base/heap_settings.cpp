#include "base/heap_settings.hpp"

// <cstdlib> defines __GLIBC__ when the C library is glibc.
#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace zarv::base {

#if defined(__GLIBC__)
namespace {

// glibc raises its mmap threshold to the size of every large mapped block that is freed, up to 32
// MB, and its trim threshold to twice that, so after a few large blocks freed memory stays in the
// heap. Fixed thresholds stop the raising. Up to 16 MB of free heap top is kept, so that answers of
// a megabyte or two do not give the heap's top back and take it again each time.
constexpr std::size_t kTrimThresholdBytes = std::size_t{16} * 1024 * 1024;

}  // namespace
#endif

void keep_free_heap_small() {
#if defined(__GLIBC__)
  mallopt(M_MMAP_THRESHOLD, static_cast<int>(kOwnMapBytes));
  mallopt(M_TRIM_THRESHOLD, static_cast<int>(kTrimThresholdBytes));
#endif
}

}  // namespace zarv::base
