#include "base/heap_settings.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define ZARV_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#define ZARV_OWN_ALLOCATOR 1
#endif
#endif

namespace zarv::base {
namespace {

TEST(HeapSettings, BlocksFromTheThresholdOnGetMapsOfTheirOwnAndSmallerOnesDoNot) {
#if !defined(__GLIBC__) || defined(ZARV_OWN_ALLOCATOR)
  GTEST_SKIP() << "only glibc's own allocator has these thresholds";
#else
  keep_free_heap_small();
  constexpr std::size_t kLarge = kOwnMapBytes + 1024 * 1024;
  // Freeing a mapped block would raise glibc's own threshold above it, and the next block of the
  // same size would come from the heap.
  void* volatile first = std::malloc(kLarge);
  std::free(first);
  const std::size_t mapped_before = mallinfo2().hblkhd;
  void* volatile large = std::malloc(kLarge);
  const std::size_t mapped_with_large = mallinfo2().hblkhd;
  EXPECT_GE(mapped_with_large, mapped_before + kLarge);
  // Below the threshold, where glibc would have mapped anything from 128 KB on.
  void* volatile below = std::malloc(kOwnMapBytes / 2);
  EXPECT_EQ(mallinfo2().hblkhd, mapped_with_large);
  std::free(below);
  std::free(large);
  EXPECT_EQ(mallinfo2().hblkhd, mapped_before);
#endif
}

}  // namespace
}  // namespace zarv::base
