/*
 * Builds the page's asset table and serves from it. Each embedded asset is zlib-inflated once, at
 * build time, into a map keyed by its relative path, and the content-security policy is computed
 * from the API origin at the same moment. serve strips the query, the fragment and leading
 * slashes, falls back to index.html for empty or unknown paths, and picks a MIME type from the
 * file extension. It attaches the policy header only to the page document. serve relies on build
 * having succeeded, because build guarantees the page document is present.
 */
#include "app/asset_table.hpp"

#include <zlib.h>

#include <algorithm>
#include <cctype>

namespace varnel {

namespace {

// Font origins: styles are allowed in style-src and font files in font-src; no other third-party
// origin appears in the policy.
constexpr std::string_view k_font_styles = "https://fonts.googleapis.com";
constexpr std::string_view k_font_files = "https://fonts.gstatic.com";

std::string lower(std::string_view s) {
  std::string out(s);
  std::ranges::transform(out, out.begin(),
                         [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// The inflated size is known in advance, so the output buffer is sized to it exactly. Success
// needs both Z_OK and an exact length match, so a stream that inflates shorter or longer than
// asset.size is rejected as corrupt.
Result<std::string> inflate_asset(const EmbeddedAsset& asset) {
  std::string out(asset.size, '\0');
  uLongf size = static_cast<uLongf>(asset.size);
  // uncompress wants a non-null destination even for empty files.
  char empty = 0;
  // For a zero-size asset, a one-byte scratch is used with capacity 1, and dest_len must still
  // come back as 0 to pass the check below.
  Bytef* dest = asset.size ? reinterpret_cast<Bytef*>(out.data()) : reinterpret_cast<Bytef*>(&empty);
  uLongf dest_len = asset.size ? size : 1;
  int rc = uncompress(dest, &dest_len, asset.data, static_cast<uLong>(asset.packed_size));
  if (rc != Z_OK || dest_len != asset.size)
    return std::unexpected(Error{"embedded asset " + std::string(asset.path) + " is corrupt"});
  return out;
}

}  // namespace

std::string content_security_policy(std::string_view api_origin) {
  std::string origin(api_origin);
  while (!origin.empty() && origin.back() == '/') origin.pop_back();
  // The hub runs on the API host; WebSocket security follows the API's scheme.
  std::string socket_origin;
  if (origin.starts_with("https://"))
    socket_origin = "wss://" + origin.substr(8);
  else if (origin.starts_with("http://"))
    socket_origin = "ws://" + origin.substr(7);

  const std::string self = "'self' " + std::string(k_page_origin);
  std::string policy;
  policy += "default-src " + self;
  policy += "; script-src " + self;
  policy += "; style-src " + self + " 'unsafe-inline' " + std::string(k_font_styles);
  // An empty origin adds no API source to img-src or connect-src, leaving only self, data: and
  // blob: there.
  policy += "; img-src " + self + " data: blob:" + (origin.empty() ? "" : " " + origin);
  policy += "; media-src " + self + " blob:";
  policy += "; font-src " + self + " data: " + std::string(k_font_files);
  // connect-src always includes the bridge origin, so host commands stay reachable even without an
  // API origin.
  policy += "; connect-src " + self + " " + std::string(k_bridge_origin);
  if (!origin.empty()) policy += " " + origin;
  if (!socket_origin.empty()) policy += " " + socket_origin;
  return policy;
}

std::string mime_type_for(std::string_view path) {
  static const std::map<std::string, std::string, std::less<>> types = {
      {"html", "text/html"},       {"htm", "text/html"},
      {"js", "text/javascript"},   {"mjs", "text/javascript"},
      {"css", "text/css"},         {"json", "application/json"},
      {"map", "application/json"}, {"webmanifest", "application/manifest+json"},
      {"svg", "image/svg+xml"},    {"png", "image/png"},
      {"jpg", "image/jpeg"},       {"jpeg", "image/jpeg"},
      {"gif", "image/gif"},        {"webp", "image/webp"},
      {"ico", "image/x-icon"},     {"avif", "image/avif"},
      {"woff", "font/woff"},       {"woff2", "font/woff2"},
      {"ttf", "font/ttf"},         {"otf", "font/otf"},
      {"txt", "text/plain"},       {"wasm", "application/wasm"},
      {"mp3", "audio/mpeg"},       {"wav", "audio/wav"},
      {"ogg", "audio/ogg"},        {"mp4", "video/mp4"},
      {"webm", "video/webm"},
  };
  // The extension comes only from the last path segment. "a.b/readme" has no dot in "readme", so
  // it is served as application/octet-stream.
  const auto slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos) return "application/octet-stream";
  // The extension is lower-cased before lookup, so "LOGO.PNG" maps to image/png.
  const auto it = types.find(lower(name.substr(dot + 1)));
  return it == types.end() ? "application/octet-stream" : it->second;
}

Result<AssetTable> AssetTable::build(std::span<const EmbeddedAsset> assets, std::string_view api_origin) {
  AssetTable table;
  for (const auto& asset : assets) {
    auto bytes = inflate_asset(asset);
    if (!bytes) return std::unexpected(bytes.error());
    // emplace keeps the first asset when two share a path; a later duplicate is ignored.
    table.m_files.emplace(std::string(asset.path), std::move(*bytes));
  }
  // The check runs only after every asset has inflated, so a corrupt asset is reported before a
  // missing page document.
  if (!table.contains(k_page_document))
    return std::unexpected(Error{"the embedded page document index.html is missing"});
  table.m_policy = content_security_policy(api_origin);
  return table;
}

bool AssetTable::contains(std::string_view relative_path) const { return m_files.contains(relative_path); }

platform::PageAsset AssetTable::serve(std::string_view path) const {
  // "/employee?view=x" becomes "employee". It is not in the table, so it falls back to index.html
  // below.
  if (const auto cut = path.find_first_of("?#"); cut != std::string_view::npos) path = path.substr(0, cut);
  while (path.starts_with('/')) path.remove_prefix(1);

  auto it = m_files.find(path);
  // An empty path, e.g. from "/" or "?x", gets the page document, so single-page routes all load
  // index.html.
  if (path.empty() || it == m_files.end()) it = m_files.find(k_page_document);

  platform::PageAsset asset;
  asset.mime_type = mime_type_for(it->first);
  asset.body = it->second;
  // The comparison uses the resolved key, so fallback responses for unknown paths carry the policy
  // too.
  if (it->first == k_page_document) asset.headers.emplace("Content-Security-Policy", m_policy);
  return asset;
}

}  // namespace varnel
