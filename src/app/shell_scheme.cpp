/*
 * Answers shell-scheme requests from the asset table. The request path is turned into an asset
 * path, candidate names are tried in order, and the first one found is returned with a content
 * type chosen by its extension. Both the found and the failed answer name the window's origin as
 * the one allowed to read them.
 */
#include "app/shell_scheme.hpp"

#include <optional>

#include "base/text.hpp"

namespace zarv::app {

namespace {

// Matching is case-sensitive, so "A.HTML" falls through to application/octet-stream.
std::string_view content_type_for(std::string_view path) {
  static constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
      {".html", "text/html"}, {".js", "text/javascript"},    {".mjs", "text/javascript"},
      {".css", "text/css"},   {".json", "application/json"}, {".svg", "image/svg+xml"},
      {".png", "image/png"},  {".ico", "image/x-icon"},      {".wasm", "application/wasm"},
      {".txt", "text/plain"}, {".woff2", "font/woff2"},
  };
  for (auto [extension, type] : kTypes) {
    if (path.ends_with(extension)) return type;
  }
  return "application/octet-stream";
}

}  // namespace

std::string asset_path_for(std::string_view request_path) {
  // Done before decoding, so a final "%2F" is kept as a slash. "/docs/" becomes "docs", and "/"
  // becomes empty and then "index.html".
  if (request_path.ends_with('/')) request_path.remove_suffix(1);
  std::string path = base::percent_decode_lossy(request_path);
  if (path.empty()) return "index.html";
  if (path.starts_with('/')) path.erase(0, 1);
  return path;
}

bridge::HttpResponse serve_shell_scheme(const AssetTable& assets, std::string_view request_path,
                                        std::string_view window_origin) {
  std::string path = asset_path_for(request_path);
  // "about" tries about, about.html, about/index.html and index.html, so an unknown path gets the
  // index page with status 200.
  for (const std::string& candidate :
       {path, path + ".html", path + "/index.html", std::string("index.html")}) {
    if (std::optional<AssetTable::Bytes> body = assets.get(candidate)) {
      return bridge::HttpResponse{200,
                                  {{"Content-Type", std::string(content_type_for(candidate))},
                                   {"Access-Control-Allow-Origin", std::string(window_origin)}},
                                  std::move(*body)};
    }
  }
  // Reached only when index.html is missing as well.
  std::string message = "asset not found: " + path;
  return bridge::HttpResponse{
      500,
      {{"Content-Type", "text/plain"}, {"Access-Control-Allow-Origin", std::string(window_origin)}},
      {message.begin(), message.end()}};
}

}  // namespace zarv::app
