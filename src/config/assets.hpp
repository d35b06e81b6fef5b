#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zarv::app {

struct CspHash {
  enum class Kind { Script, Style };
  Kind kind;
  std::string value;  // e.g. "'sha256-...'"
  bool operator==(const CspHash&) const = default;
};

// The compiled-in files served by the shell scheme, each stored Brotli-compressed, with the
// content security policy hashes of the pages among them.
class AssetTable {
 public:
  using Bytes = std::vector<std::uint8_t>;

  AssetTable() = default;
  AssetTable(std::map<std::string, std::span<const std::uint8_t>, std::less<>> compressed,
             std::vector<CspHash> global_hashes,
             std::map<std::string, std::vector<CspHash>, std::less<>> page_hashes);

  // The decompressed bytes of an exact path, or nothing when the path is not in the table or its
  // stored bytes do not decompress. Nothing is cached.
  std::optional<Bytes> get(std::string_view path) const;

  // The global hashes followed by the page's own.
  std::vector<CspHash> hashes_for(std::string_view path) const;

  bool empty() const { return compressed_.empty(); }

 private:
  std::map<std::string, std::span<const std::uint8_t>, std::less<>> compressed_;
  std::vector<CspHash> global_hashes_;
  std::map<std::string, std::vector<CspHash>, std::less<>> page_hashes_;
};

}  // namespace zarv::app
