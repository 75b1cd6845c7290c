/*
 * Builds and checks addresses on the service origin with libcurl's URL parser. A requested path is
 * first screened character by character and then joined to the origin. The result is reparsed and
 * kept only if its scheme, host and port match the origin's and the parser reads back the same
 * path. Redirect targets are compared in the same way and must carry no user name.
 */
#include "archive/service_address.hpp"

#include <curl/curl.h>

#include <cctype>
#include <memory>
#include <optional>

namespace varnel {

namespace {

constexpr std::string_view k_refused = "the file's address is not a path on the service";

struct OriginParts {
  std::string scheme;
  std::string host;
  std::string port;
  std::string path;
  std::string query;
  std::string user;
};

// Copies one part out of a parsed URL and frees libcurl's copy; a part the URL lacks gives
// nullopt.
std::optional<std::string> url_part(CURLU* url, CURLUPart part, unsigned flags = 0) {
  char* value = nullptr;
  if (curl_url_get(url, part, &value, flags) != CURLUE_OK) return std::nullopt;
  std::string text(value);
  curl_free(value);
  return text;
}

std::optional<OriginParts> parts_of(std::string_view address) {
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> url(curl_url(), &curl_url_cleanup);
  if (!url) return std::nullopt;
  const std::string text(address);
  // Only http and https; no guessing of a scheme for a bare host.
  if (curl_url_set(url.get(), CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME | CURLU_PATH_AS_IS) !=
      CURLUE_OK)
    return std::nullopt;
  OriginParts parts;
  auto scheme = url_part(url.get(), CURLUPART_SCHEME);
  auto host = url_part(url.get(), CURLUPART_HOST);
  auto port = url_part(url.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
  if (!scheme || !host || !port) return std::nullopt;
  // Scheme and host are lowercased on both sides, so their comparison ignores case.
  for (char& c : *scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (char& c : *host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (*scheme != "http" && *scheme != "https") return std::nullopt;
  parts.scheme = std::move(*scheme);
  parts.host = std::move(*host);
  parts.port = std::move(*port);
  parts.path = url_part(url.get(), CURLUPART_PATH).value_or("");
  parts.query = url_part(url.get(), CURLUPART_QUERY).value_or("");
  parts.user = url_part(url.get(), CURLUPART_USER).value_or("");
  return parts;
}

bool is_hex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// RFC 3986 path and query characters, with "%" only as the start of an escape.
bool is_plain_char(char c) {
  if (std::isalnum(static_cast<unsigned char>(c))) return true;
  return std::string_view("-._~!$&'()*+,;=:@/%?").find(c) != std::string_view::npos;
}

bool is_plain_path(std::string_view path) {
  // The path must start with exactly one slash: "/" alone and "//host" both fail here.
  if (path.size() < 2 || path[0] != '/' || path[1] == '/') return false;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const char c = path[i];
    if (!is_plain_char(c)) return false;
    if (c != '%') continue;
    // A "%" needs two hex digits after it; "/a%2" fails because i + 2 reaches the end of the path.
    if (i + 2 >= path.size() || !is_hex(path[i + 1]) || !is_hex(path[i + 2])) return false;
    // An encoded ".", "/" or "\" would let a server's decoding climb out of the path.
    const char hi = path[i + 1];
    // Only the low digit is lowercased, because the high digits compared, "2" and "5", have no
    // case.
    const char lo = static_cast<char>(std::tolower(static_cast<unsigned char>(path[i + 2])));
    if (hi == '2' && (lo == 'e' || lo == 'f')) return false;
    if (hi == '5' && lo == 'c') return false;
  }
  // Dot segments in the path part (before any query).
  const std::string_view just_path = path.substr(0, path.find('?'));
  // Walks the segments between slashes: "/a/../b" stops at "..", while "/a/" ends with an empty
  // segment, which passes.
  std::size_t start = 1;
  while (start <= just_path.size()) {
    const auto end = just_path.find('/', start);
    const std::string_view segment =
        just_path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (segment == "." || segment == "..") return false;
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return true;
}

}  // namespace

bool on_origin(std::string_view origin, std::string_view address) {
  const auto want = parts_of(origin);
  const auto got = parts_of(address);
  return want && got && got->user.empty() && want->scheme == got->scheme && want->host == got->host &&
         want->port == got->port;
}

Result<std::string> service_address(std::string_view origin, std::string_view path) {
  if (!is_plain_path(path)) return std::unexpected(Error{k_refused});
  std::string base(origin);
  while (!base.empty() && base.back() == '/') base.pop_back();
  std::string address = base + std::string(path);
  const auto parts = parts_of(address);
  if (!parts || !on_origin(origin, address)) return std::unexpected(Error{k_refused});
  // The parser must read back exactly the path that was checked.
  const std::string expected_path(path.substr(0, path.find('?')));
  // The query is cut off first because libcurl reports it separately from the path.
  if (parts->path != expected_path) return std::unexpected(Error{k_refused});
  return address;
}

}  // namespace varnel
