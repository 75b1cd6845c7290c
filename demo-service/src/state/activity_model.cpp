/*
 * Estimates an activity summary by arithmetic, without planning samples. Each machine's shift for
 * each day comes from the same seeded draws plan_day makes; it is clipped to the period, scaled by
 * an active fraction and split into categories by drawn shares. Application totals come from fixed
 * per-category weights applied to the category sums, so only those sums are kept. Neither a rule
 * book nor a `now` is consulted.
 */
#include "state/activity_model.hpp"

#include "state/seeded_random.hpp"

#include <algorithm>
#include <cmath>

namespace vt::demo {
namespace {
using namespace std::chrono;

struct app_share {
  const char* name;
  double weight;
};

struct department_profile {
  const char* department;
  double productive_share;
  std::vector<app_share> work_apps;
};

// Department names match exactly; a department with no match uses fallback_profile through the
// extra index profiles.size().
const std::vector<department_profile> profiles = {
    {"Engineering",
     0.68,
     {{"Visual Studio Code", 0.4}, {"Jira", 0.2}, {"Windows Terminal", 0.2}, {"Microsoft Teams", 0.2}}},
    {"Finance", 0.64, {{"Microsoft Excel", 0.5}, {"SAP GUI", 0.25}, {"Microsoft Outlook", 0.25}}},
    {"Sales", 0.55, {{"Salesforce", 0.45}, {"Microsoft Outlook", 0.3}, {"Microsoft Teams", 0.25}}},
    {"Customer Support", 0.6, {{"Zendesk", 0.55}, {"Microsoft Outlook", 0.2}, {"Microsoft Teams", 0.25}}},
    {"Marketing", 0.52, {{"HubSpot", 0.4}, {"Adobe Photoshop", 0.3}, {"Microsoft Outlook", 0.3}}},
    {"Legal", 0.62, {{"Microsoft Word", 0.55}, {"Microsoft Outlook", 0.3}, {"Adobe Acrobat", 0.15}}},
    {"Human Resources", 0.58, {{"Workday", 0.45}, {"Microsoft Outlook", 0.3}, {"Microsoft Teams", 0.25}}},
    {"Operations", 0.6, {{"Microsoft Excel", 0.35}, {"ServiceNow", 0.35}, {"Microsoft Teams", 0.3}}},
    {"Design", 0.63, {{"Figma", 0.6}, {"Adobe Photoshop", 0.25}, {"Microsoft Teams", 0.15}}},
};
const department_profile fallback_profile{"", 0.58, {{"Microsoft Outlook", 0.5}, {"Microsoft Teams", 0.5}}};
const std::vector<app_share> neutral_apps = {
    {"Google Chrome", 0.45}, {"Microsoft Edge", 0.3}, {"File Explorer", 0.25}};
const std::vector<app_share> unproductive_apps = {{"YouTube", 0.5}, {"Spotify", 0.3}, {"Reddit", 0.2}};

// This is the same combination plan_day uses, so a given seed, machine and day start identical
// streams there and here.
std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
  h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  return h;
}

std::uint64_t id_hash(const std::string& id) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (unsigned char c : id) h = (h ^ c) * 0x100000001b3ull;
  return h;
}

// Splits the seconds across the apps by weight, rounding each share and adding to an existing
// entry of the same name. Example: 10000 seconds at weights 0.5, 0.25 and 0.25 credit 5000, 2500
// and 2500.
void credit(std::vector<application_time>& apps, const std::vector<app_share>& shares, double seconds) {
  for (const auto& s : shares) {
    auto it = std::find_if(apps.begin(), apps.end(),
                           [&](const application_time& a) { return a.application_name == s.name; });
    if (it == apps.end()) it = apps.insert(apps.end(), application_time{s.name, 0});
    it->total_seconds += static_cast<std::int64_t>(std::llround(seconds * s.weight));
  }
}

std::size_t profile_index(const std::string& department) {
  for (std::size_t i = 0; i < profiles.size(); ++i)
    if (department == profiles[i].department) return i;
  // One past the end selects the fallback in profile_at and the last slot of
  // productive_by_profile.
  return profiles.size();
}

const department_profile& profile_at(std::size_t i) {
  return i < profiles.size() ? profiles[i] : fallback_profile;
}
}  // namespace

activity_summary summarize_activity(std::uint64_t seed, const std::vector<vm_record>& machines,
                                    system_clock::time_point from, system_clock::time_point to,
                                    std::size_t top_applications) {
  activity_summary out;
  if (to <= from) return out;
  struct day_info {
    sys_days day;
    bool weekend;
  };
  std::vector<day_info> period;
  // The loop runs through floor(to) inclusive; days outside the period add nothing later because
  // their overlap is empty.
  for (auto day = floor<days>(from); day <= floor<days>(to); day += days{1}) {
    unsigned weekday = year_month_weekday{day}.weekday().c_encoding();  // 0 Sunday
    period.push_back({day, weekday == 0 || weekday == 6});
  }
  // Applications share each category by fixed weights, so only the sums are needed.
  std::vector<double> productive_by_profile(profiles.size() + 1, 0.0);
  double neutral_total = 0, unproductive_total = 0;
  for (const auto& vm : machines) {
    // Only the enrollment state is checked here, not the employee name.
    if (vm.enrollment_state == "NotEnrolled") continue;
    auto pi = profile_index(vm.department);
    const auto& profile = profile_at(pi);
    auto vm_h = mix(seed, id_hash(vm.id));
    for (const auto& [day, weekend] : period) {
      // Draws in the same order as plan_day up to the shift length, so the shift's start and
      // length agree with that plan.
      seeded_random rnd{mix(vm_h, static_cast<std::uint64_t>(day.time_since_epoch().count()))};
      int start_min, length_min;
      if (weekend) {
        if (!rnd.chance(12)) continue;
        start_min = rnd.range(9 * 60, 15 * 60);
        length_min = rnd.range(40, 180);
      } else {
        if (rnd.chance(5))  // on leave
          continue;
        start_min = rnd.range(7 * 60, 10 * 60);
        length_min = rnd.range(390, 540);
      }
      system_clock::time_point shift_from = day + minutes{start_min};
      system_clock::time_point shift_to = shift_from + minutes{length_min};
      // Clips the shift to [from, to): a 09:00–17:00 shift and a period that starts at 12:00
      // overlap by 5 hours.
      auto lo = std::max(shift_from, from), hi = std::min(shift_to, to);
      if (hi <= lo) continue;
      double overlap = duration<double>(hi - lo).count();
      double active = rnd.range(82, 95) / 100.0;  // idle time is not tracked
      auto tracked = static_cast<std::int64_t>(std::llround(overlap * active));
      if (tracked <= 0) continue;
      double p = std::clamp(profile.productive_share + rnd.range(-8, 8) / 100.0, 0.0, 1.0);
      double n = rnd.range(14, 22) / 100.0;
      double u = rnd.range(3, 7) / 100.0;
      // p shrinks when the three shares exceed 1, which keeps the remainder below non-negative in
      // most cases.
      if (p + n + u > 1.0) p = 1.0 - n - u;
      auto prod = static_cast<std::int64_t>(std::llround(tracked * p));
      auto neu = static_cast<std::int64_t>(std::llround(tracked * n));
      auto unk = static_cast<std::int64_t>(std::llround(tracked * u));
      // Unproductive is the remainder, clamped at zero. Example: 25920 tracked seconds with shares
      // 0.68, 0.18 and 0.05 give 17626, 4666 and 1296, which leaves 2332.
      auto unprod = std::max<std::int64_t>(0, tracked - prod - neu - unk);
      out.total_seconds += prod + neu + unk + unprod;
      out.productive_seconds += prod;
      out.neutral_seconds += neu;
      out.unknown_seconds += unk;
      out.unproductive_seconds += unprod;
      productive_by_profile[pi] += static_cast<double>(prod);
      neutral_total += static_cast<double>(neu);
      // Unknown seconds are credited to no application.
      unproductive_total += static_cast<double>(unprod);
    }
  }
  // When zero applications are asked for, the list is never built.
  if (top_applications == 0) return out;
  std::vector<application_time> apps;
  for (std::size_t i = 0; i < productive_by_profile.size(); ++i)
    credit(apps, profile_at(i).work_apps, productive_by_profile[i]);
  credit(apps, neutral_apps, neutral_total);
  credit(apps, unproductive_apps, unproductive_total);
  // Ties by name keep the order total (std::stable_sort trips clang's C++23 deprecation checks).
  std::sort(apps.begin(), apps.end(), [](const application_time& a, const application_time& b) {
    return a.total_seconds != b.total_seconds ? a.total_seconds > b.total_seconds
                                              : a.application_name < b.application_name;
  });
  // Applications with zero seconds are removed after sorting, so they never reach the result.
  std::erase_if(apps, [](const application_time& a) { return a.total_seconds <= 0; });
  if (apps.size() > top_applications) apps.resize(top_applications);
  out.top_applications = std::move(apps);
  return out;
}
}  // namespace vt::demo
