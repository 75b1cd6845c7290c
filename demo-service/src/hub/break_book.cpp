/*
 * Keeps, per machine id, a list of breaks whose last entry may be the running one, and turns
 * starts, overstays and ends into break_change events that to_json serialises. Every member
 * function takes the one mutex, so each call sees and leaves the lists consistent. start refuses a
 * second running break, check_overstay reports each break at most once through its overstay_sent
 * flag, and end closes only the last entry. record_finished slips seeded history in before a
 * running break to keep the running one last, and summary totals breaks by their start time.
 */
#include "hub/break_book.hpp"

#include "state/fleet_store.hpp"

#include <algorithm>

namespace vt::demo {
using json = nlohmann::json;

namespace {
std::int64_t seconds_between(sys_time a, sys_time b) {
  return std::chrono::duration_cast<std::chrono::seconds>(b - a).count();
}
}  // namespace

json to_json(const break_change& c) {
  return json{{"kind", c.kind},
              {"virtualMachineId", c.virtual_machine_id},
              {"who", c.who},
              {"startedUtc", format_utc(c.started_utc)},
              {"plannedDurationSeconds", c.planned_duration_seconds},
              {"elapsedSeconds", c.elapsed_seconds}};
}

json to_json(const break_summary_entry& e) {
  return json{{"virtualMachineId", e.virtual_machine_id},
              {"totalBreakSeconds", e.total_break_seconds},
              {"breakCount", e.break_count},
              {"onBreak", e.on_break},
              {"activeBreakStartedUtc",
               e.active_break_started_utc ? json(format_utc(*e.active_break_started_utc)) : json()},
              {"activeBreakPlannedSeconds", e.active_break_planned_seconds},
              {"activeBreakIsOverstay", e.active_break_is_overstay}};
}

std::optional<break_change> break_book::start(const std::string& vm_id, const std::string& who, sys_time at,
                                              std::int64_t planned_seconds) {
  std::lock_guard lock{m_mutex};
  // operator[] creates an empty list for an unseen machine, so its first start always succeeds.
  auto& list = m_breaks[vm_id];
  if (!list.empty() && !list.back().ended) return std::nullopt;
  list.push_back(entry{who, at, planned_seconds, std::nullopt, false});
  return break_change{"Started", vm_id, who, at, planned_seconds, 0};
}

std::optional<break_change> break_book::check_overstay(const std::string& vm_id, sys_time now) {
  std::lock_guard lock{m_mutex};
  auto it = m_breaks.find(vm_id);
  if (it == m_breaks.end() || it->second.empty()) return std::nullopt;
  auto& b = it->second.back();
  auto elapsed = seconds_between(b.started, now);
  // The plan must be strictly exceeded: with 600 planned seconds, 600 elapsed yields nothing and
  // 601 yields the event. overstay_sent then keeps later checks silent for that break.
  if (b.ended || b.overstay_sent || elapsed <= b.planned_seconds) return std::nullopt;
  b.overstay_sent = true;
  return break_change{"Overstay", vm_id, b.who, b.started, b.planned_seconds, elapsed};
}

std::optional<break_change> break_book::end(const std::string& vm_id, sys_time at) {
  std::lock_guard lock{m_mutex};
  auto it = m_breaks.find(vm_id);
  if (it == m_breaks.end() || it->second.empty() || it->second.back().ended) return std::nullopt;
  auto& b = it->second.back();
  // An end time earlier than the start is clamped to the start, so the elapsed seconds are never
  // negative.
  at = std::max(at, b.started);
  b.ended = at;
  return break_change{"Ended", vm_id, b.who, b.started, b.planned_seconds, seconds_between(b.started, at)};
}

void break_book::record_finished(const std::string& vm_id, const std::string& who, sys_time started,
                                 sys_time ended, std::int64_t planned_seconds) {
  std::lock_guard lock{m_mutex};
  auto& list = m_breaks[vm_id];
  entry e{who, started, planned_seconds, std::max(ended, started), true};
  // Keep a running break last.
  auto pos = (!list.empty() && !list.back().ended) ? std::prev(list.end()) : list.end();
  list.insert(pos, std::move(e));
}

std::vector<break_summary_entry> break_book::summary(sys_time from, sys_time to, sys_time now) const {
  std::lock_guard lock{m_mutex};
  std::vector<break_summary_entry> out;
  for (const auto& [vm, list] : m_breaks) {
    break_summary_entry s;
    s.virtual_machine_id = vm;
    bool any = false;
    for (const auto& b : list) {
      // A running break marks the machine as on break and gets it listed, even when its start lies
      // outside [from, to].
      if (!b.ended) {
        s.on_break = true;
        s.active_break_started_utc = b.started;
        s.active_break_planned_seconds = b.planned_seconds;
        // Overstay is judged against now here without setting overstay_sent, unlike
        // check_overstay.
        s.active_break_is_overstay = seconds_between(b.started, now) > b.planned_seconds;
        any = true;
      }
      if (b.started < from || b.started > to) continue;
      any = true;
      ++s.break_count;
      // Each counted break adds time up to its end, or up to now while running, capped at to. A
      // break from 10:00 ending at 10:30, with to at 10:20, adds 1200 seconds.
      auto stop = std::min(b.ended.value_or(now), to);
      s.total_break_seconds += std::max<std::int64_t>(0, seconds_between(b.started, stop));
    }
    if (any) out.push_back(std::move(s));
  }
  return out;
}

bool break_book::on_break(const std::string& vm_id) const {
  std::lock_guard lock{m_mutex};
  auto it = m_breaks.find(vm_id);
  return it != m_breaks.end() && !it->second.empty() && !it->second.back().ended;
}

std::optional<break_change> break_book::running(const std::string& vm_id, sys_time now) const {
  std::lock_guard lock{m_mutex};
  auto it = m_breaks.find(vm_id);
  if (it == m_breaks.end() || it->second.empty() || it->second.back().ended) return std::nullopt;
  const auto& b = it->second.back();
  return break_change{"Started", vm_id, b.who, b.started, b.planned_seconds, seconds_between(b.started, now)};
}

std::vector<std::string> break_book::machines_on_break() const {
  std::lock_guard lock{m_mutex};
  std::vector<std::string> out;
  for (const auto& [vm, list] : m_breaks)
    if (!list.empty() && !list.back().ended) out.push_back(vm);
  return out;
}

void break_book::clear() {
  std::lock_guard lock{m_mutex};
  m_breaks.clear();
}

void break_book::forget(const std::string& vm_id) {
  std::lock_guard lock{m_mutex};
  m_breaks.erase(vm_id);
}

}  // namespace vt::demo
