/*
 * Checks the Z85 encoder on fixed groups, then the random invoke key written in that alphabet.
 */
#include "app/invoke_key.hpp"

#include <gtest/gtest.h>

#include <array>
#include <stdexcept>

namespace zarv::app {
namespace {

TEST(Z85, EncodesTheReferenceVector) {
  std::array<std::uint8_t, 8> bytes{0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B};
  EXPECT_EQ(z85_encode(bytes), "HelloWorld");
}

TEST(Z85, EncodesTheExtremesOfAGroup) {
  EXPECT_EQ(z85_encode(std::array<std::uint8_t, 4>{0, 0, 0, 0}), "00000");
  // 4294967295 in base 85 has the digits 82, 23, 54, 12 and 0, which the alphabet writes as
  // "%nSc0". Three bytes fill no group and throw.
  EXPECT_EQ(z85_encode(std::array<std::uint8_t, 4>{0xff, 0xff, 0xff, 0xff}), "%nSc0");
  EXPECT_THROW(z85_encode(std::array<std::uint8_t, 3>{1, 2, 3}), std::invalid_argument);
}

TEST(InvokeKey, IsTwentyZ85CharactersAndNewEachTime) {
  std::string key = generate_invoke_key();
  // Five characters per four bytes make 20 characters stand for 16 bytes.
  ASSERT_EQ(key.size(), 20u);
  for (char c : key) {
    EXPECT_NE(
        std::string_view(
            "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#")
            .find(c),
        std::string_view::npos);
  }
  EXPECT_NE(generate_invoke_key(), key);
}

}  // namespace
}  // namespace zarv::app
