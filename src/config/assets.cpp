/*
 * Looks up embedded files by path and decompresses them on each request, and lists the policy
 * hashes that go with a path. get and hashes_for are independent: a path without a stored file
 * still gets the global hashes. The table does not change after construction.
 */
#include "config/assets.hpp"

#include <brotli/decode.h>

#include <memory>

namespace zarv::app {
namespace {

std::optional<AssetTable::Bytes> brotli_decompress(std::span<const std::uint8_t> input) {
  // The decoder is a C object, so the deleter frees it on each of the return paths below.
  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  if (!decoder) return std::nullopt;

  AssetTable::Bytes output;
  const std::uint8_t* next_in = input.data();
  std::size_t available_in = input.size();
  std::uint8_t chunk[16384];
  while (true) {
    // The decoder advances next_out, so it is reset for each round, while next_in and available_in
    // carry over. An output of 40000 bytes arrives as 16384, 16384 and 7232.
    std::uint8_t* next_out = chunk;
    std::size_t available_out = sizeof chunk;
    BrotliDecoderResult result = BrotliDecoderDecompressStream(
        decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
    output.insert(output.end(), chunk, next_out);
    switch (result) {
      case BROTLI_DECODER_RESULT_SUCCESS:
        // Trailing bytes after the end of the stream mean the entry is not what was stored.
        if (available_in != 0) return std::nullopt;
        return output;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
        continue;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:  // truncated
      case BROTLI_DECODER_RESULT_ERROR:
        return std::nullopt;
    }
  }
}

}  // namespace

// The spans are stored without copying their bytes, which must therefore outlive the table.
AssetTable::AssetTable(std::map<std::string, std::span<const std::uint8_t>, std::less<>> compressed,
                       std::vector<CspHash> global_hashes,
                       std::map<std::string, std::vector<CspHash>, std::less<>> page_hashes)
    : compressed_(std::move(compressed)),
      global_hashes_(std::move(global_hashes)),
      page_hashes_(std::move(page_hashes)) {}

std::optional<AssetTable::Bytes> AssetTable::get(std::string_view path) const {
  auto entry = compressed_.find(path);
  if (entry == compressed_.end()) return std::nullopt;
  return brotli_decompress(entry->second);
}

std::vector<CspHash> AssetTable::hashes_for(std::string_view path) const {
  std::vector<CspHash> hashes = global_hashes_;
  if (auto page = page_hashes_.find(path); page != page_hashes_.end()) {
    hashes.insert(hashes.end(), page->second.begin(), page->second.end());
  }
  return hashes;
}

}  // namespace zarv::app
