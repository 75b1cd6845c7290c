/*
 * Answers period summaries, paged sample listings and one-day views for machines by replaying
 * plan_day for each machine and day, so samples are never stored. One mutex guards two caches: a
 * category for each activity, rebuilt when the rule book's version changes, and per-machine
 * whole-day totals keyed by day number. Each public method takes `now` and counts only samples
 * that have ended by it, so the same call made later can return more. categories_locked and
 * whole_day_locked assume the caller already holds m_mutex.
 */
#include "state/activity_book.hpp"

#include "state/activity_catalogue.hpp"

#include <algorithm>
#include <array>
#include <cstdio>

namespace vt::demo {
namespace {
using namespace std::chrono;

// The order matches activity_category's enumerators, so category_name indexes by the enum value
// and parse_category casts a matching position back to the enum.
constexpr std::array<std::string_view, 4> category_names{"Productive", "Neutral", "Unproductive", "Unknown"};
// How far back a listing reaches when the caller names no start.
constexpr days longest_listing{366};
// The low bits of a packed entry hold seconds and the high bits hold the activity index;
// whole_day_locked asserts that the index needs no more than 6 bits.
constexpr int second_bits = 20;  // a day has fewer than 2^20 seconds
// Whole days older than this are planned again when asked, so the kept days stay bounded.
constexpr days kept_days{92};

// Days since the epoch, so the day after the epoch is 1; this is the key of the whole-day cache.
std::int32_t day_number(sys_days d) { return static_cast<std::int32_t>(d.time_since_epoch().count()); }

// Every call adds to total_seconds as well as to one category, so the total stays the sum of the
// four category fields.
void add_to(activity_summary& s, activity_category c, std::int64_t seconds) {
  s.total_seconds += seconds;
  switch (c) {
  case activity_category::productive:
    s.productive_seconds += seconds;
    break;
  case activity_category::neutral:
    s.neutral_seconds += seconds;
    break;
  case activity_category::unproductive:
    s.unproductive_seconds += seconds;
    break;
  case activity_category::unknown:
    s.unknown_seconds += seconds;
    break;
  }
}
}  // namespace

std::string_view category_name(activity_category c) { return category_names[static_cast<std::size_t>(c)]; }

// The match is exact and case-sensitive; any other text yields nullopt, which categories_locked
// turns into unknown.
std::optional<activity_category> parse_category(std::string_view text) {
  for (std::size_t i = 0; i < category_names.size(); ++i)
    if (category_names[i] == text) return static_cast<activity_category>(i);
  return std::nullopt;
}

bool reports_activity(const vm_record& vm) {
  // Both conditions must hold, so an enrolled machine with no employee name reports nothing.
  return !vm.employee_name.empty() && vm.enrollment_state != "NotEnrolled";
}

const std::vector<activity_category>& activity_book::categories_locked() {
  auto version = m_rules.version();
  // The empty check covers the first call, where the rule book may already be at version 0 and so
  // equal the initial m_rules_version.
  if (version != m_rules_version || m_categories.empty()) {
    m_categories.clear();
    for (const auto& k : activity_kinds()) {
      auto name = m_rules.categorise({k.application, k.window_title, k.url});
      // Entries line up with activity_kinds() by index, so callers index this vector with a
      // sample's kind.
      m_categories.push_back(parse_category(name).value_or(activity_category::unknown));
    }
    m_rules_version = version;
  }
  return m_categories;
}

const std::vector<activity_book::packed>& activity_book::whole_day_locked(machine_days& machine,
                                                                          const vm_record& vm, sys_days d) {
  // try_emplace inserts an empty vector only on a miss; a hit returns the cached totals without
  // planning the day again.
  auto [it, added] = machine.days.try_emplace(day_number(d));
  if (added) {
    // The 64 slots hold any kind index below 64, which is the 6 bits the static_assert allows for.
    std::array<std::uint32_t, 64> seconds{};
    static_assert(second_bits + 6 <= 32);
    for (const auto& s : plan_day(m_seed, vm.id, vm.department, d).samples)
      seconds[s.kind] += static_cast<std::uint32_t>(s.seconds);
    for (std::size_t k = 0; k < activity_kinds().size(); ++k)
      if (seconds[k]) it->second.push_back(static_cast<packed>(k << second_bits) | seconds[k]);
    it->second.shrink_to_fit();
  }
  return it->second;
}

activity_summary activity_book::summarize(const std::vector<vm_record>& machines, sys_time from, sys_time to,
                                          sys_time now, std::size_t top_applications) {
  activity_summary out;
  // Clipping to `now` keeps future days out, and a range that lies wholly in the future returns
  // all zeros.
  to = std::min(to, now);
  if (to <= from) return out;
  std::lock_guard lock{m_mutex};
  const auto& categories = categories_locked();
  std::vector<std::int64_t> by_kind(activity_kinds().size(), 0);
  // last uses `to` minus one second so that an exclusive end at midnight does not pull in the next
  // day: from Monday 00:00 to Wednesday 00:00 walks only Monday and Tuesday.
  const auto first = floor<days>(from), last = floor<days>(to - seconds{1});
  for (const auto& vm : machines) {
    if (!reports_activity(vm)) continue;
    auto& machine = m_cache[vm.id];
    // Planned days depend on the department, so totals cached under an earlier department are
    // dropped.
    if (machine.department != vm.department) {
      machine.days.clear();
      machine.department = vm.department;
    }
    for (auto d = first; d <= last; d += days{1}) {
      const sys_time day_start = d, day_end = d + days{1};
      // Only a day that the period covers fully qualifies, and because `to` was clipped to `now`,
      // such a day has ended and no sample in it is still running.
      if (from <= day_start && day_end <= to && day_start >= now - kept_days) {
        for (auto p : whole_day_locked(machine, vm, d))
          by_kind[p >> second_bits] += p & ((1u << second_bits) - 1);
        continue;
      }
      // A day the period or `now` cuts (or an old one): only the samples inside count.
      for (const auto& s : plan_day(m_seed, vm.id, vm.department, d).samples) {
        // A sample counts by its start, so one that starts before `to` counts in full even if it
        // runs past `to`; one still running at `now` is left out.
        auto at = day_start + seconds{s.start};
        if (at >= from && at < to && at + seconds{s.seconds} <= now) by_kind[s.kind] += s.seconds;
      }
    }
  }
  std::vector<std::int64_t> by_app(activity_applications().size(), 0);
  // Each kind's seconds go to its category and to the application it belongs to; several kinds can
  // share one application.
  for (std::size_t k = 0; k < by_kind.size(); ++k) {
    add_to(out, categories[k], by_kind[k]);
    by_app[application_of(static_cast<std::uint16_t>(k))] += by_kind[k];
  }
  std::vector<application_time> apps;
  // Applications with no time are dropped before sorting.
  for (std::size_t a = 0; a < by_app.size(); ++a)
    if (by_app[a] > 0) apps.push_back({std::string{activity_applications()[a]}, by_app[a]});
  // Ties by name keep the order total (std::stable_sort trips clang's C++23 deprecation checks).
  std::ranges::sort(apps, [](const application_time& a, const application_time& b) {
    return a.total_seconds != b.total_seconds ? a.total_seconds > b.total_seconds
                                              : a.application_name < b.application_name;
  });
  // Keeps the largest top_applications entries; a value of zero leaves the list empty.
  if (apps.size() > top_applications) apps.resize(top_applications);
  out.top_applications = std::move(apps);
  return out;
}

activity_sample activity_book::sample_of(const vm_record& vm, sys_days d, const planned_sample& s,
                                         std::size_t index, activity_category category) const {
  const auto& kind = activity_kinds()[s.kind];
  const auto& profile = profile_for(vm.department);
  year_month_day ymd{d};
  // The id is the machine id followed by -YYYYMMDD-NNN, where NNN is the sample's position in the
  // day's full plan, so samples() and day() give a sample the same id; sample 4 ends in -004.
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "-%04d%02u%02u-%03zu", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()), index);
  activity_sample out;
  out.id = vm.id + stamp;
  out.captured = sys_time{d} + seconds{s.start};
  out.duration_seconds = s.seconds;
  // These views point into the catalogue's constexpr table, which lives for the whole program.
  out.application = kind.application;
  out.window_title = kind.window_title;
  out.url = kind.url;
  // A task of -1 leaves the label empty; any other value indexes the task list of the same
  // department profile that plan_day drew it from.
  if (s.task >= 0) out.task_label = profile.tasks[static_cast<std::size_t>(s.task)];
  out.category = category;
  out.task_picture = s.picture;
  return out;
}

sample_page activity_book::samples(const vm_record& vm, const sample_query& q, sys_time now) {
  sample_page out;
  if (!reports_activity(vm)) return out;
  // A listing reaches back at most 366 days before `now`, whatever q.from asks for.
  auto from = std::max(q.from, now - longest_listing);
  auto to = std::min(q.to, now);
  if (to <= from) return out;
  std::lock_guard lock{m_mutex};
  const auto& categories = categories_locked();
  // Example: page 3 with a page size of 25 skips the first 50 matches and keeps the next 25, while
  // total_count still counts every match.
  const std::size_t skip = (q.page - 1) * q.page_size;
  // Days are walked newest first and each day's samples in reverse, which is what puts the items
  // newest first.
  for (auto d = floor<days>(to - seconds{1}); d >= floor<days>(from); d -= days{1}) {
    auto plan = plan_day(m_seed, vm.id, vm.department, d);
    for (std::size_t i = plan.samples.size(); i-- > 0;) {
      const auto& s = plan.samples[i];
      auto at = sys_time{d} + seconds{s.start};
      if (at < from || at >= to || at + seconds{s.seconds} > now) continue;
      if (q.category && categories[s.kind] != *q.category) continue;
      // Matches before the skip point, and those after the page is full, are only counted.
      if (out.total_count >= skip && out.items.size() < q.page_size)
        out.items.push_back(sample_of(vm, d, s, i, categories[s.kind]));
      ++out.total_count;
    }
  }
  return out;
}

day_activity activity_book::day(const vm_record& vm, sys_days d, sys_time now) {
  day_activity out;
  if (!reports_activity(vm)) return out;
  std::lock_guard lock{m_mutex};
  const auto& categories = categories_locked();
  // This always plans the day again, because the whole-day cache keeps only seconds per kind.
  auto plan = plan_day(m_seed, vm.id, vm.department, d);
  for (std::size_t i = 0; i < plan.samples.size(); ++i) {
    const auto& s = plan.samples[i];
    // Only samples finished by `now` are listed, so today's view grows during the day; index i is
    // the sample's position in the full plan, which keeps ids the same as in samples().
    if (sys_time{d} + seconds{s.start + s.seconds} <= now)
      out.samples.push_back(sample_of(vm, d, s, i, categories[s.kind]));
  }
  for (const auto& b : plan.breaks)
    if (sys_time{d} + seconds{b.start + b.seconds} <= now) {
      ++out.break_count;
      out.break_seconds += b.seconds;
    }
  return out;
}

void activity_book::forget(const std::string& vm_id) {
  std::lock_guard lock{m_mutex};
  // The next summarize plans this machine's days again; the category table is kept.
  m_cache.erase(vm_id);
}

void activity_book::clear() {
  std::lock_guard lock{m_mutex};
  m_cache.clear();
}
}  // namespace vt::demo
