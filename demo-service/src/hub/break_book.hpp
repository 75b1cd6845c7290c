#pragma once
// Employees' breaks per workstation: the running break and the finished ones, from
// which the summary and the "BreakChanged" events are made. Thread-safe.
#include <nlohmann/json.hpp>

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace vt::demo {

using sys_time = std::chrono::system_clock::time_point;

struct break_change {
  std::string kind;  // Started, Overstay, Ended
  std::string virtual_machine_id;
  std::string who;
  sys_time started_utc;
  std::int64_t planned_duration_seconds = 0;
  std::int64_t elapsed_seconds = 0;
};
nlohmann::json to_json(const break_change& c);

struct break_summary_entry {
  std::string virtual_machine_id;
  std::int64_t total_break_seconds = 0;
  std::int64_t break_count = 0;
  bool on_break = false;
  std::optional<sys_time> active_break_started_utc;
  std::int64_t active_break_planned_seconds = 0;
  bool active_break_is_overstay = false;
};
nlohmann::json to_json(const break_summary_entry& e);

class break_book {
public:
  // Starts a break; nullopt when that machine's employee is already on one.
  std::optional<break_change> start(const std::string& vm_id, const std::string& who, sys_time at,
                                    std::int64_t planned_seconds);
  // The Overstay event, once per break, when the running break is past its plan at `now`.
  std::optional<break_change> check_overstay(const std::string& vm_id, sys_time now);
  // Ends the running break; nullopt when there is none.
  std::optional<break_change> end(const std::string& vm_id, sys_time at);
  // A finished break from earlier (seeded history).
  void record_finished(const std::string& vm_id, const std::string& who, sys_time started, sys_time ended,
                       std::int64_t planned_seconds);

  // Breaks that started in [from, to], per machine, in machine-id order. A running
  // break counts up to `now` (or `to`, whichever is earlier).
  std::vector<break_summary_entry> summary(sys_time from, sys_time to, sys_time now) const;

  bool on_break(const std::string& vm_id) const;
  // The running break of that machine's employee, its elapsed time taken at `now`.
  std::optional<break_change> running(const std::string& vm_id, sys_time now) const;
  std::vector<std::string> machines_on_break() const;
  void clear();
  // A deleted machine's breaks, running and finished.
  void forget(const std::string& vm_id);

private:
  struct entry {
    std::string who;
    sys_time started;
    std::int64_t planned_seconds = 0;
    std::optional<sys_time> ended;
    bool overstay_sent = false;
  };
  mutable std::mutex m_mutex;
  std::map<std::string, std::vector<entry>> m_breaks;  // by machine; the running one is last
};

}  // namespace vt::demo
