#pragma once
// Time limits on websites and applications, for one machine or for every machine,
// and what each machine has used of them. A machine's own limit for the same kind
// and target replaces the one for every machine in that machine's statuses.
// Use is simulated: a connected machine uses an enabled limit's time at a steady
// share of the clock from the start of its period. Thread-safe through one mutex.
#include "state/fleet_store.hpp"
#include "state/seeded_random.hpp"

#include <chrono>
#include <cstdint>
#include <expected>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vt::demo {

inline constexpr int longest_daily_minutes = 1440;       // a whole day
inline constexpr int longest_once_minutes = 43200;       // 30 days
inline constexpr std::int64_t simulated_use_share = 10;  // one second used per ten on the clock

struct time_limit_fields {
  std::optional<std::string> vm_id;  // nullopt: every machine
  std::string kind;                  // Website, App
  std::string target;
  std::optional<std::string> label;
  int allowance_minutes = 0;
  std::string repeat;  // Daily, Once
  bool enabled = true;
};

struct time_limit_rule : time_limit_fields {
  std::string id;
  std::int64_t version = 1;
  std::chrono::system_clock::time_point counting_from;  // creation, or the last restart
};

struct time_limit_status {
  time_limit_rule rule;
  std::int64_t allowance_seconds = 0;  // the rule's allowance plus the time given for this period
  std::int64_t seconds_used = 0;
  std::int64_t remaining_seconds = 0;
  bool exhausted = false;
  std::optional<std::chrono::system_clock::time_point> period_ends;  // daily rules only
};

// The 400 text for fields that break a rule of kind, repeat, target, label or minutes.
std::optional<std::string> field_problem(const time_limit_fields& f);

enum class rule_refusal { unknown_rule, stale_version };

class timed_access_store {
public:
  explicit timed_access_store(std::uint64_t seed) : m_seed(seed), m_ids(seed) {}

  // Back to the seeded rules and usage of this fleet.
  void reset(const std::vector<vm_record>& fleet, std::chrono::system_clock::time_point now);

  std::vector<time_limit_rule> rules() const;  // in the order they were added
  std::optional<time_limit_rule> rule(const std::string& id) const;

  time_limit_rule add(time_limit_fields f, std::chrono::system_clock::time_point now);
  // Replaces the fields when `version` is the rule's current one; the version rises.
  std::expected<time_limit_rule, rule_refusal> update(const std::string& id, std::int64_t version,
                                                      time_limit_fields f,
                                                      std::chrono::system_clock::time_point now);
  bool remove(const std::string& id);
  // Every machine starts over with the full time; false for an unknown rule.
  bool restart(const std::string& id, std::chrono::system_clock::time_point now);

  // The statuses of the rules in force on the machine: its own rules, then those for
  // every machine that none of its own replaces.
  std::vector<time_limit_status> statuses(const vm_record& vm, std::chrono::system_clock::time_point now);
  // More time for the machine's current period of the rule; false when the rule is
  // not in force on that machine.
  bool add_time(const vm_record& vm, const std::string& rule_id, int minutes,
                std::chrono::system_clock::time_point now);
  // Test control: the machine has used exactly this much of the rule's current
  // period, and simulated use pauses until the period ends.
  bool set_used(const vm_record& vm, const std::string& rule_id, std::int64_t seconds,
                std::chrono::system_clock::time_point now);

  // A deleted machine's rules and usage go with it.
  void forget(const std::string& vm_id);

private:
  struct usage {
    std::chrono::system_clock::time_point since;  // simulated use counts from here
    std::int64_t used = 0;                        // seconds used up to `since`
    std::int64_t extra = 0;                       // seconds given for this period
    bool paused = false;
    bool in_use = false;  // the machine was connected when last asked
    std::optional<std::chrono::system_clock::time_point> period_end;
  };
  using usage_key = std::pair<std::string, std::string>;  // machine id, rule id

  std::vector<const time_limit_rule*> in_force(const std::string& vm_id) const;
  // The machine's usage of the rule, started or rolled into the current period.
  usage& usage_of(const vm_record& vm, const time_limit_rule& rule,
                  std::chrono::system_clock::time_point now);
  // Freezes the simulated use so far into `used`, before anything it depends on changes.
  void settle(const std::string& rule_id, std::chrono::system_clock::time_point now);

  mutable std::mutex m_mutex;
  std::uint64_t m_seed;
  seeded_random m_ids;
  std::vector<time_limit_rule> m_rules;
  std::map<usage_key, usage> m_usage;
};
}  // namespace vt::demo
