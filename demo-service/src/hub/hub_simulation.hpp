#pragma once
// A gentle, seeded life for the demo: now and then a workstation's status changes and
// an employee's break starts, runs over or ends. Same seed and same clock readings
// give the same events. Driven by one timer; not thread-safe itself.
#include "hub/break_book.hpp"
#include "state/seeded_random.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace vt::demo {

class fleet_store;

class hub_simulation {
public:
  // Receives each event's name and its single argument, to broadcast.
  using publish_fn = std::function<void(std::string_view event, const nlohmann::json& argument)>;

  struct pacing {
    int status_min_seconds = 3;  // between two status changes
    int status_max_seconds = 8;
    int break_min_seconds = 20;  // between two break starts
    int break_max_seconds = 60;
    int max_running_breaks = 3;
  };

  hub_simulation(std::uint64_t seed, fleet_store& fleet, break_book& breaks, publish_fn publish, pacing pace);
  hub_simulation(std::uint64_t seed, fleet_store& fleet, break_book& breaks, publish_fn publish)
      : hub_simulation(seed, fleet, breaks, std::move(publish), pacing{}) {}

  // Forgets everything, records today's earlier breaks, starts a couple of running
  // ones and schedules the first changes. Publishes nothing.
  void begin(sys_time now);
  // Makes every change that is due at `now`.
  void step(sys_time now);

private:
  void change_a_status(sys_time now);
  void start_a_break(sys_time now);

  std::uint64_t m_seed;
  fleet_store& m_fleet;
  break_book& m_breaks;
  publish_fn m_publish;
  pacing m_pace;
  seeded_random m_rnd;
  sys_time m_next_status{};
  sys_time m_next_break{};
  std::map<std::string, sys_time> m_break_ends;  // when each running break will end
};

}  // namespace vt::demo
