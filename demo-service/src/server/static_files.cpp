/*
 * Serves the built console from a folder on disk. serve_ui decodes and splits the request path,
 * refuses segments that could leave the root, and returns a matching regular file through
 * file_answer with a type from mime_type. Any other path falls back to index.html, so client-side
 * addresses load the page. Files under assets/ are marked cacheable for a year, and every other
 * file must be revalidated.
 */
#include "server/static_files.hpp"

#include "http/json_response.hpp"
#include "http/url.hpp"

#include <fstream>
#include <sstream>
#include <vector>

namespace vt::demo {

// The extension is the text after the last dot, and only when that dot is in the final segment:
// "a.b/c" has none and "app.js" gives "js". Matching is case-sensitive, so "LOGO.PNG" gets
// application/octet-stream.
std::string_view mime_type(std::string_view path) {
  auto dot = path.rfind('.');
  if (dot == std::string_view::npos || path.find('/', dot) != std::string_view::npos)
    return "application/octet-stream";
  auto ext = path.substr(dot + 1);
  struct entry {
    std::string_view ext, type;
  };
  static constexpr entry table[] = {{"html", "text/html; charset=utf-8"},
                                    {"htm", "text/html; charset=utf-8"},
                                    {"js", "text/javascript; charset=utf-8"},
                                    {"mjs", "text/javascript; charset=utf-8"},
                                    {"css", "text/css; charset=utf-8"},
                                    {"json", "application/json"},
                                    {"map", "application/json"},
                                    {"svg", "image/svg+xml"},
                                    {"png", "image/png"},
                                    {"jpg", "image/jpeg"},
                                    {"jpeg", "image/jpeg"},
                                    {"gif", "image/gif"},
                                    {"webp", "image/webp"},
                                    {"ico", "image/x-icon"},
                                    {"woff", "font/woff"},
                                    {"woff2", "font/woff2"},
                                    {"ttf", "font/ttf"},
                                    {"txt", "text/plain; charset=utf-8"},
                                    {"wasm", "application/wasm"},
                                    {"webm", "video/webm"},
                                    {"mp4", "video/mp4"},
                                    {"webmanifest", "application/manifest+json"}};
  for (const auto& e : table)
    if (e.ext == ext) return e.type;
  return "application/octet-stream";
}

namespace {
// Splits on '/' and drops empty segments, so "//a///b/" gives {"a","b"} and "/" gives nothing.
std::vector<std::string> split_path_for_files(const std::string& path) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : path) {
    if (c == '/') {
      if (!cur.empty()) out.push_back(std::move(cur));
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  if (!cur.empty()) out.push_back(std::move(cur));
  return out;
}

// Reads the whole file in binary mode; returns false only when the file cannot be opened.
bool read_file(const std::filesystem::path& p, std::string& out) {
  std::ifstream in{p, std::ios::binary};
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  out = std::move(ss).str();
  return true;
}

// immutable picks a one-year public cache; otherwise no-cache makes browsers revalidate. nosniff
// tells browsers to keep the declared type.
response file_answer(const request& req, const std::filesystem::path& file, std::string_view type,
                     bool immutable) {
  response res{http::status::ok, req.version()};
  std::string body;
  // A file that cannot be opened answers 404.
  if (!read_file(file, body)) return error_response(http::status::not_found, "Not found.");
  res.set(http::field::content_type, type);
  res.set(http::field::cache_control, immutable ? "public, max-age=31536000, immutable" : "no-cache");
  res.set("X-Content-Type-Options", "nosniff");
  res.body() = std::move(body);
  res.prepare_payload();
  return res;
}
}  // namespace

response serve_ui(const std::filesystem::path& root, const request& req, std::string_view path) {
  // Only GET and HEAD read files; dispatch clears the body for HEAD afterwards.
  if (req.method() != http::verb::get && req.method() != http::verb::head)
    return error_response(http::status::method_not_allowed, "Method not allowed.");
  // A path that fails to decode, or decodes to text containing a NUL byte, is refused with 400.
  auto decoded = url_decode(path, false);
  if (!decoded || decoded->find('\0') != std::string::npos)
    return error_response(http::status::bad_request, "Malformed path.");
  std::filesystem::path rel;
  bool traversal = false;
  for (auto seg : split_path_for_files(*decoded)) {
    // "..", "." or a backslash marks the path as traversal. It is then never looked up and falls
    // through to index.html instead of being refused: "/a/../secret" answers the index.
    if (seg == ".." || seg == "." || seg.find('\\') != std::string::npos) traversal = true;
    rel /= seg;
  }
  // An empty rel, from "/" or "//", also goes straight to the index.
  if (!traversal && !rel.empty()) {
    std::error_code ec;
    auto file = root / rel;
    if (std::filesystem::is_regular_file(file, ec))
      return file_answer(req, file, mime_type(file.filename().string()),
                         rel.begin() != rel.end() && *rel.begin() == "assets");
  }
  auto index = root / "index.html";
  std::error_code ec;
  // With no index.html the console has not been built, and a plain-text 404 says so.
  if (!std::filesystem::is_regular_file(index, ec)) {
    response res{http::status::not_found, req.version()};
    res.set(http::field::content_type, "text/plain; charset=utf-8");
    res.body() = "The console has not been built into " + root.string() + " (run make build).\n";
    res.prepare_payload();
    return res;
  }
  return file_answer(req, index, "text/html; charset=utf-8", false);
}
}  // namespace vt::demo
