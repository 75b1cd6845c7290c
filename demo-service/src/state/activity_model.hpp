#pragma once
// Tracked time of the fleet, made up from the seed: every enrolled machine's
// employee works a believable day (weekdays, a shift that starts between 07:00 and
// 10:00 UTC, little at weekends), split into categories by department. The same
// seed, machines and period always give the same figures.
#include "state/fleet_store.hpp"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace vt::demo {

struct application_time {
  std::string application_name;
  std::int64_t total_seconds = 0;
};

struct activity_summary {
  std::int64_t total_seconds = 0;
  std::int64_t productive_seconds = 0;
  std::int64_t neutral_seconds = 0;
  std::int64_t unproductive_seconds = 0;
  std::int64_t unknown_seconds = 0;
  std::vector<application_time> top_applications;  // largest first
};

activity_summary summarize_activity(std::uint64_t seed, const std::vector<vm_record>& machines,
                                    std::chrono::system_clock::time_point from,
                                    std::chrono::system_clock::time_point to, std::size_t top_applications);
}  // namespace vt::demo
