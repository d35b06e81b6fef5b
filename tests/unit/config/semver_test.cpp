#include "config/semver.hpp"

#include <gtest/gtest.h>

namespace zarv::app {
namespace {

TEST(SemVer, ParsesEveryPartAndWritesItBack) {
  auto version = parse_semver("1.22.333-alpha.1+build.5-x");
  ASSERT_TRUE(version.ok());
  EXPECT_EQ(version.value(), (SemVer{1, 22, 333, "alpha.1", "build.5-x"}));
  EXPECT_EQ(version.value().to_string(), "1.22.333-alpha.1+build.5-x");
  EXPECT_EQ(parse_semver("0.0.1").value().to_string(), "0.0.1");
}

TEST(SemVer, RejectsTextThatIsNotASemanticVersion) {
  for (const char* text : {"", "1", "1.2", "1.2.3.4", "01.2.3", "1.02.3", "1.2.03", "a.b.c",
                           "1.2.3-", "1.2.3+", "1.2.3-01", "1.2.3-a..b", "1.2.3-a_b", "1.2.-3",
                           " 1.2.3", "1.2.3 ", "18446744073709551616.0.0"}) {
    auto version = parse_semver(text);
    EXPECT_FALSE(version.ok()) << text;
    if (!version.ok()) {
      EXPECT_EQ(version.error().message, "invalid semantic version `" + std::string(text) + "`");
    }
  }
}

TEST(SemVer, LeadingZerosAreAllowedInBuildMetadataOnly) {
  EXPECT_TRUE(parse_semver("1.2.3+007").ok());
  EXPECT_TRUE(parse_semver("1.2.3-0a").ok());
  EXPECT_FALSE(parse_semver("1.2.3-007").ok());
}

}  // namespace
}  // namespace zarv::app
