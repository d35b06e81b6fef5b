/*
 * Makes a random key as printable text: 16 bytes from the system's random source become 20 Z85
 * characters.
 */
#include "app/invoke_key.hpp"

#include <unistd.h>
#if defined(__APPLE__)
#include <sys/random.h>  // getentropy
#endif

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace zarv::app {

std::string z85_encode(std::span<const std::uint8_t> bytes) {
  static constexpr char kAlphabet[] =
      "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";
  // The loop below reads four bytes at a time and would run past the end of any other length.
  if (bytes.size() % 4 != 0)
    throw std::invalid_argument("Z85 input length must be a multiple of 4");

  std::string text;
  text.reserve(bytes.size() / 4 * 5);
  for (std::size_t i = 0; i < bytes.size(); i += 4) {
    std::uint32_t value = (std::uint32_t{bytes[i]} << 24) | (std::uint32_t{bytes[i + 1]} << 16) |
                          (std::uint32_t{bytes[i + 2]} << 8) | std::uint32_t{bytes[i + 3]};
    char group[5];
    // Remainders give the last digit first, so the group is filled from the back. Bytes 0, 0, 0,
    // 86 make 86 = 1 * 85 + 1, written "00011". Five digits suffice, as 85^5 exceeds 2^32.
    for (int j = 4; j >= 0; --j) {
      group[j] = kAlphabet[value % 85];
      value /= 85;
    }
    text.append(group, 5);
  }
  return text;
}

std::string generate_invoke_key() {
  std::array<std::uint8_t, 16> bytes{};
  if (getentropy(bytes.data(), bytes.size()) != 0) {
    throw std::runtime_error(std::string("failed to read random bytes for the invoke key: ") +
                             std::strerror(errno));
  }
  return z85_encode(bytes);
}

}  // namespace zarv::app
