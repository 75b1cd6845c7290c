#pragma once
// Day counts of captures in the calendar of a fixed offset from UTC, as a browser
// groups a machine's screenshots by its local date.
#include "media/media_item.hpp"

#include <cstddef>
#include <string>
#include <vector>

namespace vt::demo::media {

// The offsets any time zone uses, in minutes east of UTC.
inline constexpr int min_utc_offset_minutes = -14 * 60;
inline constexpr int max_utc_offset_minutes = 14 * 60;

struct day_count {
  std::string date;  // "YYYY-MM-DD"
  std::size_t count = 0;
};

// Captures in any order; the days newest first, only days with captures.
std::vector<day_count> count_days(const std::vector<sys_time>& captures, int utc_offset_minutes);
}  // namespace vt::demo::media
