// Shell-scheme request paths against a small asset table. The first input byte picks the table:
// one with "index.html", which answers every request, or one without it, where most requests
// end in the 500 answer. The rest of the input is the request path.
#include <map>
#include <optional>
#include <string>

#include "app/shell_scheme.hpp"
#include "bridge/http_message.hpp"
#include "brotli_fixture.hpp"
#include "fuzz_support.hpp"

namespace {

using zarv::app::AssetTable;
using zarv::app::fixtures::compress;
using zarv::fuzz::is_valid_utf8;

constexpr std::string_view kWindowOrigin = "https://terminal.halvex.io";

struct Tables {
  std::map<std::string, std::string, std::less<>> contents = {
      {"index.html", "<p>index</p>"},     {"app.js", "console.log(1)"}, {"docs/a.html", "<p>a</p>"},
      {"docs/index.html", "<p>docs</p>"}, {"caf\u00e9/x y.css", "p{}"},
  };
  std::map<std::string, std::vector<std::uint8_t>, std::less<>> stored;
  std::vector<std::uint8_t> broken = {0xde, 0xad, 0xbe, 0xef};
  AssetTable with_index, without_index;

  Tables() {
    for (const auto& [path, text] : contents) stored[path] = compress(text);
    std::map<std::string, std::span<const std::uint8_t>, std::less<>> all, rest;
    for (const auto& [path, bytes] : stored) {
      all[path] = bytes;
      if (path != "index.html") rest[path] = bytes;
    }
    // Stored bytes that do not decompress: the entry counts as missing.
    all["broken.html"] = rest["broken.html"] = broken;
    with_index = AssetTable(all, {}, {});
    without_index = AssetTable(rest, {}, {});
  }
};

std::string body_of(const zarv::bridge::HttpResponse& response) {
  return {response.body.begin(), response.body.end()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Tables tables;
  if (size == 0) return 0;
  const AssetTable& table = data[0] & 1 ? tables.with_index : tables.without_index;
  std::string_view request_path = zarv::fuzz::as_text(data + 1, size - 1);

  std::string path = zarv::app::asset_path_for(request_path);
  ZARV_FUZZ_CHECK(is_valid_utf8(path));
  std::string_view trimmed = request_path;
  if (trimmed.ends_with('/')) trimmed.remove_suffix(1);
  ZARV_FUZZ_CHECK(!trimmed.empty() || path == "index.html");

  auto response = zarv::app::serve_shell_scheme(table, request_path, kWindowOrigin);
  ZARV_FUZZ_CHECK(response.status == 200 || response.status == 500);
  ZARV_FUZZ_CHECK(zarv::bridge::find_header(response.headers, "Access-Control-Allow-Origin") ==
                  kWindowOrigin);
  ZARV_FUZZ_CHECK(zarv::bridge::find_header(response.headers, "Content-Type").has_value());

  // The first candidate that the table holds is served; none means the 500 answer.
  std::optional<std::string> served;
  for (const std::string& candidate :
       {path, path + ".html", path + "/index.html", std::string("index.html")}) {
    if (table.get(candidate)) {
      served = tables.contents.at(candidate);
      break;
    }
  }
  if (served) {
    ZARV_FUZZ_CHECK(response.status == 200);
    ZARV_FUZZ_CHECK(body_of(response) == *served);
  } else {
    ZARV_FUZZ_CHECK(response.status == 500);
    ZARV_FUZZ_CHECK(zarv::bridge::find_header(response.headers, "Content-Type") == "text/plain");
    ZARV_FUZZ_CHECK(body_of(response) == "asset not found: " + path);
  }
  return 0;
}
