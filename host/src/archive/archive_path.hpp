#pragma once
// The relative archive path that comes with a write in the "x-archive-path" header:
// checked, percent-decoded, split and validated before any file is touched.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.hpp"

namespace varnel {

inline constexpr std::size_t k_max_segments = 6;
inline constexpr std::size_t k_max_segment_bytes = 120;

inline constexpr std::string_view k_missing_path_header = "missing x-archive-path header";
inline constexpr std::string_view k_bad_segment_count = "path must have 1 to 6 segments";
inline constexpr std::string_view k_unsafe_segment = "unsafe path segment: ";

// Only printable ASCII (space to tilde) and tabs may travel in the header.
bool is_header_text(std::string_view header);

// "%XY" becomes the byte 0xXY; a "%" with fewer than two characters after it stays; two
// characters after a "%" that are not hexadecimal fail. The result must be valid UTF-8.
Result<std::string> percent_decode(std::string_view header);

bool is_valid_utf8(std::string_view bytes);

// Splits at every "/", keeping empty pieces; more than 6 pieces fail.
Result<std::vector<std::string>> split_segments(std::string_view decoded);

// Empty when the segment is acceptable, else the error text naming it.
std::optional<Error> check_segment(std::string_view segment);

// The header read once. Reading it fails at once: absent or not header text ("missing
// x-archive-path header"), a bad escape, not UTF-8. What its segments break waits in
// `segments`, because a write reports a missing folder before a bad segment.
struct ArchivePath {
  Result<std::vector<std::string>> segments;
};
Result<ArchivePath> read_archive_path(std::optional<std::string_view> header);

// Header → checked segments (all of the above, in order).
Result<std::vector<std::string>> parse_archive_path(std::string_view header);

// Folder joined with checked segments.
std::filesystem::path join_target(const std::filesystem::path& folder,
                                  const std::vector<std::string>& segments);

}  // namespace varnel
