/*
 * Counts captures per calendar day at a fixed UTC offset. Each time is shifted by the offset and
 * floored to a day, and the days are answered newest first as YYYY-MM-DD texts.
 */
#include "media/capture_days.hpp"

#include <algorithm>
#include <cstdio>
#include <map>

namespace vt::demo::media {

std::vector<day_count> count_days(const std::vector<sys_time>& captures, int utc_offset_minutes) {
  using namespace std::chrono;
  const auto shift = minutes{utc_offset_minutes};
  // The std::greater ordering makes iteration yield the newest day first.
  std::map<sys_days, std::size_t, std::greater<>> days;
  // Captures come mostly in order: count runs of one day before touching the map.
  std::optional<sys_days> run_day;
  std::size_t run = 0;
  for (auto t : captures) {
    // For example, 23:30 UTC with an offset of +60 falls at 00:30 of the next day and is counted
    // there.
    auto day = floor<std::chrono::days>(t + shift);
    if (run_day && *run_day == day) {
      ++run;
      continue;
    }
    if (run_day) days[*run_day] += run;
    run_day = day;
    run = 1;
  }
  if (run_day) days[*run_day] += run;

  std::vector<day_count> out;
  out.reserve(days.size());
  for (const auto& [day, count] : days) {
    year_month_day ymd{day};
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", int(ymd.year()), unsigned(ymd.month()),
                  unsigned(ymd.day()));
    out.push_back({text, count});
  }
  return out;
}
}  // namespace vt::demo::media
