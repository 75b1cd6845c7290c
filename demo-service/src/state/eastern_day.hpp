#pragma once
// The day a daily time allowance runs for: from one midnight in US Eastern time to
// the next, read from the system's zone data so both daylight-saving changes fall
// where the law puts them.
#include <chrono>

namespace vt::demo {

struct eastern_day {
  std::chrono::system_clock::time_point start;  // the midnight at or before the instant
  std::chrono::system_clock::time_point end;    // the next midnight
};

eastern_day eastern_day_of(std::chrono::system_clock::time_point instant);
}  // namespace vt::demo
