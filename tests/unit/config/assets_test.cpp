#include "config/assets.hpp"

#include <gtest/gtest.h>

#include "brotli_fixture.hpp"

#include <string>
#include <vector>

namespace zarv::app {
namespace {

using fixtures::compress;

std::string text(const std::optional<AssetTable::Bytes>& bytes) {
  return bytes ? std::string(bytes->begin(), bytes->end()) : "<none>";
}

class AssetTableTest : public ::testing::Test {
 protected:
  std::vector<std::uint8_t> index_ = compress("<h1>index</h1>");
  std::vector<std::uint8_t> big_ = compress(std::string(200000, 'z'));
  std::vector<std::uint8_t> corrupt_ = {0x1b, 0xff, 0x00, 0x42, 0x13};
  std::vector<std::uint8_t> trailing_ = [this] {
    auto bytes = index_;
    bytes.push_back(0);
    return bytes;
  }();
  AssetTable table_{{{"index.html", index_},
                     {"big.txt", big_},
                     {"broken.html", corrupt_},
                     {"trailing.html", trailing_}},
                    {{CspHash::Kind::Script, "'sha256-global'"}},
                    {{"index.html", {{CspHash::Kind::Style, "'sha256-page'"}}}}};
};

TEST_F(AssetTableTest, DecompressesAnExactPathOnEveryLookup) {
  EXPECT_EQ(text(table_.get("index.html")), "<h1>index</h1>");
  EXPECT_EQ(text(table_.get("index.html")), "<h1>index</h1>");
  EXPECT_EQ(text(table_.get("big.txt")), std::string(200000, 'z'));
}

TEST_F(AssetTableTest, MissingOrUndecodableEntriesGiveNothing) {
  for (const char* path :
       {"", "/index.html", "index", "INDEX.HTML", "broken.html", "trailing.html"}) {
    EXPECT_FALSE(table_.get(path).has_value()) << path;
  }
}

TEST_F(AssetTableTest, PageHashesFollowTheGlobalOnes) {
  EXPECT_EQ(table_.hashes_for("index.html"),
            (std::vector<CspHash>{{CspHash::Kind::Script, "'sha256-global'"},
                                  {CspHash::Kind::Style, "'sha256-page'"}}));
  EXPECT_EQ(table_.hashes_for("other.html"),
            (std::vector<CspHash>{{CspHash::Kind::Script, "'sha256-global'"}}));
}

TEST(AssetTable, AnEmptyTableFindsNothing) {
  AssetTable empty;
  EXPECT_TRUE(empty.empty());
  EXPECT_FALSE(empty.get("index.html").has_value());
  EXPECT_TRUE(empty.hashes_for("index.html").empty());
}

}  // namespace
}  // namespace zarv::app
