/*
 * Builds one machine's working day from a random stream seeded by the seed, the machine id and the
 * day number, so the same inputs always give the same plan. It decides whether the day is worked,
 * places the shift and lays out a lunch and short breaks. It then fills the shift with samples of
 * weighted activities, jumping over breaks and sometimes leaving idle gaps. The order of random
 * draws fixes every later value, and activity_model repeats the first draws to estimate the same
 * shifts.
 */
#include "state/activity_day.hpp"

#include "state/activity_catalogue.hpp"
#include "state/seeded_random.hpp"

#include <algorithm>

namespace vt::demo {
namespace {
std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
  return h ^ (v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2));
}

std::uint64_t text_hash(std::string_view text) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (unsigned char c : text) h = (h ^ c) * 0x100000001b3ull;
  return h;
}

std::uint16_t pick_kind(seeded_random& rnd, const work_profile& p) {
  // Walks the weights, subtracting each one: with weights 30 and then 12, a draw of 35 passes the
  // first and lands in the second.
  auto at = static_cast<int>(rnd.below(static_cast<std::uint64_t>(p.total_weight)));
  for (const auto& w : p.mix) {
    if (at < w.weight) return w.kind;
    at -= w.weight;
  }
  return p.mix.back().kind;
}

// Mostly a few minutes in front of one thing, sometimes a long stretch.
int sample_seconds(seeded_random& rnd) {
  if (rnd.chance(15)) return rnd.range(15 * 60, 45 * 60);
  if (rnd.chance(20)) return rnd.range(20, 120);
  return rnd.range(2 * 60, 12 * 60);
}
}  // namespace

day_plan plan_day(std::uint64_t seed, std::string_view vm_id, std::string_view department,
                  std::chrono::sys_days day) {
  using namespace std::chrono;
  day_plan plan;
  seeded_random rnd{
      mix(mix(seed, text_hash(vm_id)), static_cast<std::uint64_t>(day.time_since_epoch().count()))};
  unsigned weekday = year_month_weekday{day}.weekday().c_encoding();  // 0 Sunday
  bool weekend = weekday == 0 || weekday == 6;
  int start_min, length_min;
  if (weekend) {
    if (!rnd.chance(12)) return plan;
    start_min = rnd.range(9 * 60, 15 * 60);
    length_min = rnd.range(40, 180);
  } else {
    if (rnd.chance(5)) return plan;  // on leave
    start_min = rnd.range(7 * 60, 10 * 60);
    length_min = rnd.range(390, 540);
  }
  const auto& profile = profile_for(department);
  const std::int32_t begin = start_min * 60, end = (start_min + length_min) * 60;
  // Lunch after three to four and a half hours of a long day, and a short break or two.
  std::vector<planned_break> breaks;
  // Lunch comes only on shifts longer than 300 minutes, 180 to 270 minutes after the start.
  if (length_min > 300) breaks.push_back({begin + rnd.range(180, 270) * 60, rnd.range(25, 60) * 60});
  for (int i = 0, n = length_min >= 120 ? rnd.range(0, 2) : 0; i < n; ++i) {
    planned_break b{begin + rnd.range(30, length_min - 30) * 60, rnd.range(5, 15) * 60};
    bool clash = std::ranges::any_of(breaks, [&](const planned_break& o) {
      // Breaks stay at least 600 seconds apart; a candidate closer than that to a kept break is
      // dropped.
      return b.start < o.start + o.seconds + 600 && o.start < b.start + b.seconds + 600;
    });
    if (!clash) breaks.push_back(b);
  }
  plan.samples.reserve(static_cast<std::size_t>(length_min / 5));
  std::int32_t t = begin;
  while (t < end) {
    bool in_break = false;
    for (const auto& b : breaks)
      if (t >= b.start && t < b.start + b.seconds) {
        plan.breaks.push_back(b);
        t = b.start + b.seconds;
        in_break = true;
      }
    if (in_break) {
      // Removing the breaks that have ended stops them from being recorded twice.
      std::erase_if(breaks, [&](const planned_break& b) { return b.start + b.seconds <= t; });
      continue;
    }
    planned_sample s;
    s.start = t;
    // Capped at the shift's end so that the last sample stops there.
    s.seconds = std::min(sample_seconds(rnd), end - t);
    // A sample stops where a break starts.
    for (const auto& b : breaks)
      if (b.start > t && b.start < t + s.seconds) s.seconds = b.start - t;
    s.kind = pick_kind(rnd, profile);
    if (!profile.tasks.empty() && rnd.chance(12)) {
      s.task = static_cast<std::int16_t>(rnd.below(profile.tasks.size()));
      s.picture = rnd.chance(60);
    }
    plan.samples.push_back(s);
    t += s.seconds;
    // Idle time between samples is not tracked.
    if (rnd.chance(25)) t += rnd.range(30, 6 * 60);
  }
  // Orders the recorded breaks by their start time.
  std::ranges::sort(plan.breaks, {}, &planned_break::start);
  return plan;
}
}  // namespace vt::demo
