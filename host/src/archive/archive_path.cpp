/*
 * Checks the relative path a page sends in "x-archive-path". read_archive_path runs the steps in
 * order: header text, percent decoding, UTF-8, splitting at "/", then each segment's rules.
 * Header-level failures return at once, while a segment failure is stored inside ArchivePath;
 * parse_archive_path folds both into one result. next_code_point is the one UTF-8 decoder, used by
 * is_valid_utf8 and check_segment.
 */
#include "archive/archive_path.hpp"

#include <cstdint>

namespace varnel {

namespace {

// -1 for a non-hex character lets the caller test both digits together.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes one UTF-8 sequence at `i`; returns the code point and advances, or nullopt.
std::optional<std::uint32_t> next_code_point(std::string_view s, std::size_t& i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  // The caller guarantees i < s.size().
  const unsigned char lead = byte(i);
  std::size_t extra;
  std::uint32_t cp;
  if (lead < 0x80) {
    ++i;
    return lead;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    extra = 1;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    extra = 2;
    cp = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    extra = 3;
    cp = lead & 0x07;
  } else {
    return std::nullopt;
  }
  // The last continuation byte must exist: a lead 0xE2 two bytes before the end (extra 2) fails
  // because i + 2 equals the size.
  if (i + extra >= s.size()) return std::nullopt;
  for (std::size_t k = 1; k <= extra; ++k) {
    const unsigned char c = byte(i + k);
    // Each continuation byte must look like 10xxxxxx and adds six bits.
    if ((c & 0xC0) != 0x80) return std::nullopt;
    cp = (cp << 6) | (c & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
  if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
      (cp >= 0xD800 && cp <= 0xDFFF))
    return std::nullopt;
  // For "é", C3 A9: cp starts at 0x03, becomes (0x03 << 6) | 0x29 = 0xE9, and `i` moves on by 2.
  i += extra + 1;
  return cp;
}

bool forbidden_code_point(std::uint32_t cp) {
  switch (cp) {
  case '<':
  case '>':
  case ':':
  case '"':
  case '\\':
  case '|':
  case '?':
  case '*':
    return true;
  default:
    // Besides the listed characters, C0 controls (up to 0x1F), DEL and the C1 range 0x80 to 0x9F
    // are refused.
    return cp <= 0x1F || (cp >= 0x7F && cp <= 0x9F);
  }
}

}  // namespace

bool is_header_text(std::string_view header) {
  for (const char ch : header) {
    const auto c = static_cast<unsigned char>(ch);
    // Any byte outside this range, including every non-ASCII byte, must arrive percent-encoded.
    if (c != '\t' && (c < 0x20 || c > 0x7E)) return false;
  }
  return true;
}

bool is_valid_utf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size())
    if (!next_code_point(bytes, i)) return false;
  return true;
}

Result<std::string> percent_decode(std::string_view header) {
  std::string out;
  out.reserve(header.size());
  for (std::size_t i = 0; i < header.size(); ++i) {
    // "%" needs two characters after it: "a%2F" decodes, while a "%" among the last two characters
    // stays as it is.
    if (header[i] == '%' && i + 2 < header.size()) {
      const int hi = hex_value(header[i + 1]);
      const int lo = hex_value(header[i + 2]);
      if (hi < 0 || lo < 0)
        return std::unexpected(
            Error{"x-archive-path has an invalid escape: %" + std::string(header.substr(i + 1, 2))});
      // "%2F" gives 2 * 16 + 15 = 47, a "/", so an encoded slash still splits segments below.
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else {
      out += header[i];
    }
  }
  // Checked after decoding because escapes can build multi-byte sequences, e.g. "%C3%A9".
  if (!is_valid_utf8(out)) return std::unexpected(Error{"x-archive-path does not decode to UTF-8 text"});
  return out;
}

Result<std::vector<std::string>> split_segments(std::string_view decoded) {
  std::vector<std::string> segments;
  std::size_t start = 0;
  while (true) {
    const auto slash = decoded.find('/', start);
    // An empty input gives one empty segment, and "a//b" gives "a", "", "b"; empty pieces fail
    // later in check_segment.
    segments.emplace_back(decoded.substr(start, slash == std::string_view::npos ? slash : slash - start));
    // Checked on each piece, so the loop stops at the seventh instead of splitting the rest.
    if (segments.size() > k_max_segments) return std::unexpected(Error{k_bad_segment_count});
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return segments;
}

std::optional<Error> check_segment(std::string_view segment) {
  const auto unsafe = [&] { return Error{std::string(k_unsafe_segment) + std::string(segment)}; };
  // The length limit counts bytes, not characters.
  if (segment.empty() || segment.size() > k_max_segment_bytes) return unsafe();
  if (segment == "." || segment == "..") return unsafe();
  if (segment.back() == ' ' || segment.back() == '.') return unsafe();
  std::size_t i = 0;
  while (i < segment.size()) {
    const auto cp = next_code_point(segment, i);
    // check_segment decodes again because it can be called on its own, not only after
    // percent_decode.
    if (!cp || forbidden_code_point(*cp)) return unsafe();
  }
  return std::nullopt;
}

Result<ArchivePath> read_archive_path(std::optional<std::string_view> header) {
  // Text that is not header text gets the same error as an absent header.
  if (!header || !is_header_text(*header)) return std::unexpected(Error{k_missing_path_header});
  auto decoded = percent_decode(*header);
  if (!decoded) return std::unexpected(decoded.error());
  ArchivePath path{split_segments(*decoded)};
  // The first failing segment ends the checks; its error is stored in `path` rather than returned.
  if (path.segments)
    for (const auto& segment : *path.segments)
      if (auto error = check_segment(segment)) {
        path.segments = std::unexpected(std::move(*error));
        break;
      }
  return path;
}

Result<std::vector<std::string>> parse_archive_path(std::string_view header) {
  auto path = read_archive_path(header);
  if (!path) return std::unexpected(path.error());
  // Moving out `segments` makes a segment error this function's error.
  return std::move(path->segments);
}

std::filesystem::path join_target(const std::filesystem::path& folder,
                                  const std::vector<std::string>& segments) {
  std::filesystem::path target = folder;
  // Segments are appended in order, so "a" and "b" give folder/a/b.
  for (const auto& segment : segments) target /= segment;
  return target;
}

}  // namespace varnel
