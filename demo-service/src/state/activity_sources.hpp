#pragma once
// What the activity answers read from parts of the stand-in that live outside the
// core (the hub's break book, the media archive's screenshots). Each is unset
// when that part is not built; set them before the listener starts.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vt::demo {

struct break_tally {
  std::int64_t count = 0;
  std::int64_t seconds = 0;
};

struct activity_sources {
  using sys_time = std::chrono::system_clock::time_point;
  // Breaks of the machine's employee that started in [from, to], as known at `now`.
  std::function<break_tally(const std::string& vm_id, sys_time from, sys_time to, sys_time now)> breaks;
  // The machine's screenshots: capture time and id, in any order.
  std::function<std::vector<std::pair<sys_time, std::string>>(const std::string& vm_id)> screenshots;

  // The id of the machine's screenshot taken nearest `at`: the snapshot an agent
  // attaches to what it held or locked. None without screenshots.
  std::optional<std::string> nearest_screenshot(const std::string& vm_id, sys_time at) const {
    if (!screenshots) return std::nullopt;
    auto shots = screenshots(vm_id);
    if (shots.empty()) return std::nullopt;
    auto distance = [at](const auto& shot) { return shot.first > at ? shot.first - at : at - shot.first; };
    return std::ranges::min(shots, {}, distance).second;
  }
};
}  // namespace vt::demo
