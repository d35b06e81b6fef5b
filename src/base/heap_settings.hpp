#pragma once

#include <cstddef>

namespace zarv::base {

// Blocks of this size and more get memory maps of their own, which go back to the system when
// they are freed.
inline constexpr std::size_t kOwnMapBytes = std::size_t{4} * 1024 * 1024;

// Fixes the C library's thresholds for giving freed heap back to the system, so that a long-running
// process does not keep tens of megabytes of free heap after a few large blocks were freed. Does
// nothing where the C library has no such thresholds.
void keep_free_heap_small();

}  // namespace zarv::base
