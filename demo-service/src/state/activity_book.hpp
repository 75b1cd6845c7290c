#pragma once
// The fleet's activity samples and what is answered from them. Samples are planned
// per machine and day from the seed (activity_day), never stored; whole past days
// are kept as seconds per activity, and each activity is categorised once per
// version of the rule book, at answer time, so a rule change re-colours the past.
// Thread-safe.
#include "state/activity_day.hpp"
#include "state/category_rules.hpp"
#include "state/fleet_store.hpp"

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vt::demo {

enum class activity_category : std::uint8_t { productive, neutral, unproductive, unknown };
std::string_view category_name(activity_category c);  // "Productive", ..., "Unknown"
std::optional<activity_category> parse_category(std::string_view text);

// Machines whose agent reports activity: enrolled, with an employee.
bool reports_activity(const vm_record& vm);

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

struct activity_sample {
  std::string id;
  std::chrono::system_clock::time_point captured;
  std::int32_t duration_seconds = 0;
  std::string_view application;
  std::string_view window_title;  // empty: none
  std::string_view url;           // empty: none
  std::string_view task_label;    // empty: none
  activity_category category = activity_category::unknown;
  bool task_picture = false;
};

struct sample_query {
  std::chrono::system_clock::time_point from, to;  // captured in [from, to)
  std::optional<activity_category> category;
  std::size_t page = 1, page_size = 25;
};

struct sample_page {
  std::vector<activity_sample> items;  // newest first
  std::size_t total_count = 0;
};

struct day_activity {
  std::vector<activity_sample> samples;  // in time order
  std::int64_t break_count = 0, break_seconds = 0;
};

class activity_book {
public:
  using sys_time = std::chrono::system_clock::time_point;

  activity_book(std::uint64_t seed, const category_rule_book& rules) : m_seed(seed), m_rules(rules) {}

  // Samples captured in [from, to) and over by `now`, of the machines that report.
  activity_summary summarize(const std::vector<vm_record>& machines, sys_time from, sys_time to, sys_time now,
                             std::size_t top_applications);
  sample_page samples(const vm_record& vm, const sample_query& q, sys_time now);
  // One UTC day of one machine as known at `now`: samples and the breaks that ended.
  day_activity day(const vm_record& vm, std::chrono::sys_days day, sys_time now);

  void forget(const std::string& vm_id);
  void clear();

private:
  using packed = std::uint32_t;  // activity index (high bits) and seconds (low 20 bits)
  struct machine_days {
    std::string department;
    std::unordered_map<std::int32_t, std::vector<packed>> days;
  };

  const std::vector<activity_category>& categories_locked();
  const std::vector<packed>& whole_day_locked(machine_days& machine, const vm_record& vm,
                                              std::chrono::sys_days day);
  activity_sample sample_of(const vm_record& vm, std::chrono::sys_days day, const planned_sample& s,
                            std::size_t index, activity_category category) const;

  const std::uint64_t m_seed;
  const category_rule_book& m_rules;
  std::mutex m_mutex;
  std::uint64_t m_rules_version = 0;
  std::vector<activity_category> m_categories;  // per activity, for m_rules_version
  std::unordered_map<std::string, machine_days> m_cache;
};
}  // namespace vt::demo
