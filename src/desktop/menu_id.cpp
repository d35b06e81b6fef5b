/*
 * Draws menu ids and native serials from one atomic counter.
 */
#include "desktop/menu_id.hpp"

#include <atomic>

namespace zarv::desktop {
namespace {

std::atomic<std::uint32_t> counter{1};

}  // namespace

std::uint32_t next_menu_serial() {
  // Relaxed order suffices: only the number matters, not other memory.
  return counter.fetch_add(1, std::memory_order_relaxed);
}

std::string generate_menu_id() {
  return std::to_string(next_menu_serial());
}

}  // namespace zarv::desktop
