#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace zarv::app {

// Z85 (ZeroMQ RFC 32) text of a byte sequence whose length is a multiple of 4.
std::string z85_encode(std::span<const std::uint8_t> bytes);

// The per-run secret that every request from a page must carry: 16 bytes from the operating
// system's entropy source, as 20 characters of Z85. Throws when no entropy can be had.
std::string generate_invoke_key();

}  // namespace zarv::app
