#pragma once
// The end-of-day report of one machine: tracked time and its split, breaks, top
// applications and websites, tasks, and a narrative written from a template (the
// stand-in has no language model), so the same day always reads the same.
#include "state/activity_book.hpp"

#include <nlohmann/json.hpp>

#include <chrono>
#include <string>

namespace vt::demo {

struct report_subject {
  std::string employee_name;
  std::string machine_name;
  std::chrono::sys_days day;
};

// The report's wire form; the breaks are the day's own plus those the hub adds.
nlohmann::json write_day_report(const report_subject& who, const day_activity& day,
                                std::chrono::system_clock::time_point generated);

// "3h 5m", "2h", "45m" (whole minutes; "0m" below one).
std::string report_duration(std::int64_t seconds);
}  // namespace vt::demo
