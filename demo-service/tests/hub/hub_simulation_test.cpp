/*
 * Drives hub_simulation over a fleet_store and a break_book and records every event it publishes
 * through its callback. begin seeds the day's breaks without publishing, and each step advances
 * the clock by one second and may publish VmStatusChanged or BreakChanged events. The tests check
 * that a seed and clock fully determine the events, and that status changes come at a steady pace.
 * They also check that event arguments have the expected fields and agree with the fleet and the
 * break summary, and that breaks belonging to employees are left to them.
 */
#include "hub/hub_simulation.hpp"

#include "state/fleet_store.hpp"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace vt::demo {
namespace {
using json = nlohmann::json;
using namespace std::chrono;
using namespace std::chrono_literals;

// A fixed start instant, so repeated runs of one seed see the same clock; day boundaries come from
// floor<days>.
const sys_time start_time = sys_days{year{2026} / 3 / 2} + 14h;

struct event {
  std::string name;
  json argument;
  // The defaulted == lets whole event vectors be compared, and PrintTo makes mismatches readable
  // in gtest output.
  bool operator==(const event&) const = default;
  friend void PrintTo(const event& e, std::ostream* os) { *os << e.name << " " << e.argument.dump(); }
};

// Runs a simulation for `steps` seconds and records what it published.
struct run {
  // Members are constructed in declaration order, so fleet, breaks and events exist before sim
  // receives references to them and a callback that captures this.
  fleet_store fleet;
  break_book breaks;
  std::vector<event> events;
  hub_simulation sim;

  run(std::uint64_t seed, int steps)
      : fleet(7, 40), sim(seed, fleet, breaks, [this](std::string_view n, const json& a) {
          events.push_back({std::string{n}, a});
        }) {
    // The fleet is reset to the start time before begin, so last-seen times share the simulation's
    // clock.
    fleet.reset(start_time);  // last-seen times relative to the same clock
    sim.begin(start_time);
    // Step i sees start_time + i s, beginning one second after begin.
    for (int i = 1; i <= steps; ++i) sim.step(start_time + seconds{i});
  }
};

TEST(hub_simulation,
     plays_no_breaks_for_machines_whose_employees_take_their_own_and_tells_when_theirs_run_over) {
  fleet_store fleet{7, 40};
  fleet.reset(start_time);
  // Every machine gets an employee account, so the simulation starts no breaks itself; the only
  // break is the one started below.
  for (const auto& id : fleet.ids()) fleet.set_employee_account(id, "account-" + id);
  auto own = fleet.ids().front();
  break_book breaks;
  std::vector<event> events;
  hub_simulation sim{42, fleet, breaks,
                     [&](std::string_view n, const json& a) { events.push_back({std::string{n}, a}); }};
  sim.begin(start_time);
  EXPECT_TRUE(breaks.machines_on_break().empty());
  ASSERT_TRUE(breaks.start(own, "Zoë", start_time, 300));
  // The break is planned for 300 s and the run lasts 900 one-second steps, well past its end.
  for (int i = 1; i <= 900; ++i) sim.step(start_time + seconds{i});

  std::vector<json> break_events;
  for (const auto& e : events)
    if (e.name == "BreakChanged") break_events.push_back(e.argument);
  ASSERT_EQ(break_events.size(), 1u) << "only the employee's own break, and it runs over once";
  EXPECT_EQ(break_events[0]["kind"], "Overstay");
  EXPECT_EQ(break_events[0]["virtualMachineId"], own);
  // Overstay is reported once, at the first whole second past the planned 300 s.
  EXPECT_EQ(break_events[0]["elapsedSeconds"], 301);
  // The break is still open after 900 s because nothing in the simulation ends it.
  EXPECT_EQ(breaks.machines_on_break(), std::vector<std::string>{own})
      << "the employee ends it, not the simulation";
}

TEST(hub_simulation, the_same_seed_and_clock_give_the_same_events) {
  run a{42, 1800};
  run b{42, 1800};
  ASSERT_FALSE(a.events.empty());
  EXPECT_EQ(a.events, b.events);
}

TEST(hub_simulation, another_seed_gives_another_story) {
  run a{42, 600};
  run b{43, 600};
  // This only requires that the event sequences differ in some way.
  EXPECT_NE(a.events, b.events);
}

TEST(hub_simulation, begin_publishes_nothing_but_prepares_today_s_breaks) {
  fleet_store fleet{7, 40};
  break_book breaks;
  int published = 0;
  hub_simulation sim{42, fleet, breaks, [&](std::string_view, const json&) { ++published; }};
  sim.begin(start_time);
  EXPECT_EQ(published, 0);
  // The summary covers from midnight of the start day up to the start instant.
  auto summary = breaks.summary(floor<days>(start_time), start_time, start_time);
  EXPECT_GT(summary.size(), 2u);
  EXPECT_EQ(breaks.machines_on_break().size(), 2u);
}

TEST(hub_simulation, begin_at_any_fraction_of_a_second_seeds_today_without_failing) {
  // The clock carries sub-second parts; a break may end less than a second before the cut-off.
  for (int seed = 1; seed <= 40; ++seed) {
    // Each seed is tried at several sub-second offsets, and begin must still leave exactly two
    // machines on break.
    for (auto fraction : {0ms, 1ms, 250ms, 500ms, 999ms}) {
      fleet_store fleet{7, 40};
      break_book breaks;
      hub_simulation sim{static_cast<std::uint64_t>(seed), fleet, breaks,
                         [](std::string_view, const json&) {}};
      auto now = start_time + fraction;
      sim.begin(now);
      EXPECT_EQ(breaks.machines_on_break().size(), 2u) << "seed " << seed;
    }
  }
}

TEST(hub_simulation, a_gentle_pace_changes_a_status_every_few_seconds_and_breaks_now_and_then) {
  run r{42, 1800};  // half an hour
  int statuses = 0;
  std::map<std::string, int> kinds;
  for (const auto& e : r.events) {
    if (e.name == "VmStatusChanged")
      ++statuses;
    else
      ++kinds[e.argument["kind"].get<std::string>()];
  }
  // Over 1800 s the run must make between 225 and 601 status changes, which is one change every 3
  // to 8 seconds.
  EXPECT_GE(statuses, 1800 / 8);
  EXPECT_LE(statuses, 1800 / 3 + 1);
  EXPECT_GE(kinds["Started"], 5);
  EXPECT_GE(kinds["Ended"], 5);
  EXPECT_GE(kinds["Overstay"], 1);
}

TEST(hub_simulation, status_events_match_the_fleet_and_carry_the_wire_shape) {
  run r{5, 900};
  std::map<std::string, json> last;
  const std::set<std::string> words = {"Online",         "Connecting", "Reconnecting", "AgentStopped",
                                       "UpdateRequired", "Error",      "Offline"};
  for (const auto& e : r.events) {
    if (e.name != "VmStatusChanged") continue;
    // The argument must have exactly three keys: id, status and lastSeenUtc.
    ASSERT_EQ(e.argument.size(), 3u) << e.argument.dump();
    ASSERT_TRUE(e.argument["id"].is_string());
    EXPECT_TRUE(words.contains(e.argument["status"].get<std::string>())) << e.argument.dump();
    EXPECT_TRUE(e.argument["lastSeenUtc"].is_string() || e.argument["lastSeenUtc"].is_null());
    last[e.argument["id"].get<std::string>()] = e.argument;
  }
  ASSERT_FALSE(last.empty());
  for (const auto& [id, msg] : last) {
    auto vm = r.fleet.get(id);
    ASSERT_TRUE(vm) << id;
    // The last published status of each machine must equal the fleet's current status.
    EXPECT_EQ(vm->status, msg["status"]);
  }
}

TEST(hub_simulation, break_events_follow_started_overstay_ended_and_agree_with_the_summary) {
  run r{9, 2400};
  // The entry is empty until the machine's first break event.
  std::map<std::string, std::string> state;  // per machine: last kind seen
  for (const auto& e : r.events) {
    if (e.name != "BreakChanged") continue;
    const auto& a = e.argument;
    for (auto key : {"kind", "virtualMachineId", "who", "startedUtc"})
      ASSERT_TRUE(a[key].is_string()) << key << " in " << a.dump();
    ASSERT_TRUE(a["plannedDurationSeconds"].is_number_integer());
    ASSERT_TRUE(a["elapsedSeconds"].is_number_integer());
    auto vm = a["virtualMachineId"].get<std::string>();
    auto kind = a["kind"].get<std::string>();
    auto& prev = state[vm];
    if (kind == "Started") {
      // Started is allowed only first or right after Ended. Overstay and Ended do not check the
      // previous kind.
      EXPECT_TRUE(prev.empty() || prev == "Ended") << vm << " started while " << prev;
    } else if (kind == "Overstay") {
      EXPECT_GT(a["elapsedSeconds"].get<int>(), a["plannedDurationSeconds"].get<int>());
    } else {
      EXPECT_EQ(kind, "Ended");
    }
    prev = kind;
  }
  auto now = start_time + 2400s;
  std::map<std::string, bool> on_break;
  for (const auto& s : r.breaks.summary(floor<days>(now), now, now))
    on_break[s.virtual_machine_id] = s.on_break;
  // A machine whose last event was not Ended must show as on break. operator[] gives false for a
  // machine missing from the summary.
  for (const auto& [vm, kind] : state) EXPECT_EQ(on_break[vm], kind != "Ended") << vm;
}

TEST(hub_simulation, begin_again_starts_the_same_story_over) {
  fleet_store fleet{7, 40};
  break_book breaks;
  std::vector<event> first, second;
  // The sink is switched between passes so each pass's events land in its own vector.
  std::vector<event>* sink = &first;
  hub_simulation sim{3, fleet, breaks,
                     [&](std::string_view n, const json& a) { sink->push_back({std::string{n}, a}); }};
  fleet.reset(start_time);
  sim.begin(start_time);
  for (int i = 1; i <= 300; ++i) sim.step(start_time + seconds{i});
  // The same fleet reset and begin on the same object must replay the first 300 seconds exactly.
  fleet.reset(start_time);
  sink = &second;
  sim.begin(start_time);
  for (int i = 1; i <= 300; ++i) sim.step(start_time + seconds{i});
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first, second);
}

}  // namespace
}  // namespace vt::demo
