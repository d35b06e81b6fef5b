#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zarv::desktop {

// The reserved ids of the Window and Help submenus; no generated id looks like them.
inline constexpr std::string_view kWindowMenuId = "zarv.window-menu";
inline constexpr std::string_view kHelpMenuId = "zarv.help-menu";

// Takes the next value of the one process-wide menu counter (1 first). Thread-safe.
std::uint32_t next_menu_serial();

// A generated id: the decimal text of the next counter value.
std::string generate_menu_id();

}  // namespace zarv::desktop
