/*
 * Drives the demo's simulated fleet activity from one seeded random source, so the same seed and
 * the same `now` values give the same events. `begin` reseeds, clears the break book and
 * `m_break_ends`, fills in finished breaks from earlier today, starts two running breaks and
 * schedules the first changes. Each `step` then ends or flags breaks that are due and, once
 * `m_next_status` or `m_next_break` has passed, changes one status or starts one break and
 * reschedules. Every change goes out through `m_publish`. `m_break_ends` lists only breaks the
 * simulation started, so a break an employee started themselves is only checked for overstay and
 * is never ended here.
 */
#include "hub/hub_simulation.hpp"

#include "hub/hub_events.hpp"
#include "state/fleet_store.hpp"

#include <algorithm>
#include <vector>

namespace vt::demo {
using namespace std::chrono;

namespace {
// Employees with a portal account take their own breaks there; the others are played.
bool simulated_breaks(const vm_record& vm) { return !vm.employee_name.empty() && !vm.employee_account_id; }
const std::vector<std::int64_t> planned_lengths = {300, 600, 900};

struct weighted {
  const char* status;
  int weight;
};
// From Online a machine mostly drops its link; from anything else it mostly comes back.
const std::vector<weighted> from_online = {{"Reconnecting", 35}, {"Offline", 25},       {"AgentStopped", 10},
                                           {"Error", 10},        {"UpdateRequired", 5}, {"Connecting", 15}};
const std::vector<weighted> from_other = {{"Online", 75}, {"Connecting", 15}, {"Offline", 10}};

// Walks the table's cumulative weights. For `from_other` the total is 100: a roll of 80 is not
// below 75, leaves 5, and 5 is below 15, so it returns "Connecting".
std::string pick_weighted(seeded_random& rnd, const std::vector<weighted>& table) {
  int total = 0;
  for (const auto& w : table) total += w.weight;
  int roll = static_cast<int>(rnd.below(static_cast<std::uint64_t>(total)));
  for (const auto& w : table) {
    if (roll < w.weight) return w.status;
    roll -= w.weight;
  }
  return table.front().status;
}

// For these statuses the machine's agent counts as heard from, so `change_a_status` stamps its
// last-seen time. For the others the old time is left alone.
bool agent_heard(const std::string& status) {
  return status == "Online" || status == "Reconnecting" || status == "UpdateRequired" ||
         status == "Connecting";
}

sys_time utc_midnight(sys_time t) { return floor<days>(t); }
}  // namespace

hub_simulation::hub_simulation(std::uint64_t seed, fleet_store& fleet, break_book& breaks, publish_fn publish,
                               pacing pace)
    : m_seed(seed),
      m_fleet(fleet),
      m_breaks(breaks),
      m_publish(std::move(publish)),
      m_pace(pace),
      m_rnd(seed) {}

void hub_simulation::begin(sys_time now) {
  // The generator is reseeded from a fixed mix of the seed, so every `begin` (and every reset)
  // replays the same sequence.
  m_rnd = seeded_random{m_seed ^ 0x6875625f73696dull};
  m_breaks.clear();
  m_break_ends.clear();

  auto fleet = m_fleet.snapshot();
  // Earlier today: finished breaks in the eight hours up to half an hour ago.
  auto day_start = std::max(utc_midnight(now), now - hours{8});
  auto latest = now - minutes{30};
  for (const auto& vm : fleet) {
    if (vm.employee_name.empty() || !m_rnd.chance(45)) continue;
    int count = m_rnd.range(1, 3);
    sys_time free_from = day_start;
    for (int i = 0; i < count; ++i) {
      if (latest <= free_from) break;
      auto window = duration_cast<seconds>(latest - free_from).count();
      // Less than a second left before the cut-off: no room for another break.
      if (window <= 0) break;
      auto start =
          free_from + seconds{static_cast<std::int64_t>(m_rnd.below(static_cast<std::uint64_t>(window)))};
      auto planned = m_rnd.pick(planned_lengths);
      // Integer arithmetic: a planned 600 s break with a factor of 130 lasts 780 s. It is then
      // clipped at `latest`.
      auto length = seconds{planned * m_rnd.range(60, 130) / 100};
      auto stop = std::min(start + length, latest);
      m_breaks.record_finished(vm.id, vm.employee_name, start, stop, planned);
      // Each further break starts at least 20 minutes after the previous one ends, so one
      // machine's breaks never overlap.
      free_from = stop + minutes{20};
    }
  }

  // Two breaks already running, one of them about to run over.
  std::vector<const vm_record*> candidates;
  for (const auto& vm : fleet)
    if (simulated_breaks(vm)) candidates.push_back(&vm);
  for (int i = 0; i < 2 && !candidates.empty(); ++i) {
    auto idx = m_rnd.below(candidates.size());
    const auto* vm = candidates[idx];
    // The picked machine is removed, so the two running breaks are on different machines.
    candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(idx));
    auto planned = m_rnd.pick(planned_lengths);
    // With planned 300, the first break started 280 s ago and is scheduled to end at started+390,
    // 110 s from now. That is 90 s after its planned end, so it overstays. The second started a
    // third of its plan ago and ends on time.
    auto started = now - seconds{i == 0 ? planned - 20 : planned / 3};
    if (m_breaks.start(vm->id, vm->employee_name, started, planned))
      m_break_ends[vm->id] = started + seconds{planned + (i == 0 ? 90 : 0)};
  }

  m_next_status = now + seconds{m_rnd.range(m_pace.status_min_seconds, m_pace.status_max_seconds)};
  m_next_break = now + seconds{m_rnd.range(m_pace.break_min_seconds, m_pace.break_max_seconds)};
}

void hub_simulation::step(sys_time now) {
  // Running breaks first: run over, then end.
  for (auto it = m_break_ends.begin(); it != m_break_ends.end();) {
    if (auto over = m_breaks.check_overstay(it->first, now)) m_publish(break_changed_event, to_json(*over));
    if (now >= it->second) {
      if (auto ended = m_breaks.end(it->first, now)) m_publish(break_changed_event, to_json(*ended));
      it = m_break_ends.erase(it);
    } else {
      ++it;
    }
  }
  // Breaks the employees took themselves run over too; each is told once.
  for (const auto& vm_id : m_breaks.machines_on_break())
    if (auto over = m_breaks.check_overstay(vm_id, now)) m_publish(break_changed_event, to_json(*over));
  if (now >= m_next_status) {
    change_a_status(now);
    m_next_status = now + seconds{m_rnd.range(m_pace.status_min_seconds, m_pace.status_max_seconds)};
  }
  if (now >= m_next_break) {
    start_a_break(now);
    m_next_break = now + seconds{m_rnd.range(m_pace.break_min_seconds, m_pace.break_max_seconds)};
  }
}

void hub_simulation::change_a_status(sys_time now) {
  auto ids = m_fleet.ids();
  if (ids.empty()) return;
  const auto& id = ids[m_rnd.below(ids.size())];
  auto current = m_fleet.get(id);
  if (!current) return;
  auto next = pick_weighted(m_rnd, current->status == "Online" ? from_online : from_other);
  // A repeat of the current status is replaced, so every published change really is a change.
  if (next == current->status) next = current->status == "Online" ? "Reconnecting" : "Online";
  std::optional<sys_time> seen;
  if (agent_heard(next)) seen = now;
  auto updated = m_fleet.update_status(id, next, seen);
  if (!updated) return;
  m_publish(vm_status_changed_event, vm_status_changed(*updated));
}

void hub_simulation::start_a_break(sys_time now) {
  // The cap counts only breaks this simulation started, not the ones employees took themselves.
  if (static_cast<int>(m_break_ends.size()) >= m_pace.max_running_breaks) return;
  auto fleet = m_fleet.snapshot();
  std::vector<const vm_record*> free;
  for (const auto& vm : fleet)
    if (simulated_breaks(vm) && !m_breaks.on_break(vm.id)) free.push_back(&vm);
  if (free.empty()) return;
  const auto* vm = free[m_rnd.below(free.size())];
  auto planned = m_rnd.pick(planned_lengths);
  // Most breaks end early; about a third run over before they end.
  auto length = seconds{planned * m_rnd.range(50, 140) / 100};
  auto started = m_breaks.start(vm->id, vm->employee_name, now, planned);
  if (!started) return;
  m_break_ends[vm->id] = now + length;
  m_publish(break_changed_event, to_json(*started));
}

}  // namespace vt::demo
