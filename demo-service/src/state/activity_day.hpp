#pragma once
// One employee's working day as the agent would have reported it: samples of the
// activity in front (with task labels and task screenshots now and then) and the
// breaks between them. Deterministic for a seed, machine, department and day.
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vt::demo {

struct planned_sample {
  std::int32_t start = 0;    // seconds after the day's midnight (UTC)
  std::int32_t seconds = 0;  // time covered
  std::uint16_t kind = 0;    // index into activity_kinds()
  std::int16_t task = -1;    // index into the profile's tasks, or -1
  bool picture = false;      // a task screenshot was taken
};

struct planned_break {
  std::int32_t start = 0;
  std::int32_t seconds = 0;
};

struct day_plan {
  std::vector<planned_sample> samples;  // in time order, never overlapping
  std::vector<planned_break> breaks;
};

day_plan plan_day(std::uint64_t seed, std::string_view vm_id, std::string_view department,
                  std::chrono::sys_days day);
}  // namespace vt::demo
