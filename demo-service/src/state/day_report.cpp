/*
 * Builds a machine's end-of-day report as JSON from one day of activity samples. write_day_report
 * makes a single pass that sums time per category, per application and per website host, and
 * collects task labels. It then ranks the totals, writes the narrative from them with
 * report_duration, long_date and listed, and emits the figures and lists alongside it. Nothing
 * random is used, so the same input always gives the same report.
 */
#include "state/day_report.hpp"

#include "state/activity_catalogue.hpp"
#include "state/fleet_store.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

namespace vt::demo {
namespace {
using namespace std::chrono;

struct named_time {
  std::string name;
  std::int64_t seconds = 0;
};

// Largest first; ties by name so the same day always lists the same order.
std::vector<named_time> ranked(const std::map<std::string, std::int64_t, std::less<>>& totals) {
  std::vector<named_time> out;
  for (const auto& [name, s] : totals) out.push_back({name, s});
  std::ranges::sort(out, [](const named_time& a, const named_time& b) {
    return a.seconds != b.seconds ? a.seconds > b.seconds : a.name < b.name;
  });
  return out;
}

// Rounds to the nearest whole percent: 1 of 3 gives 33 and 2 of 3 gives 67. Each share is rounded
// on its own, so the three shares printed need not add up to 100. A zero whole gives 0.
int percent(std::int64_t part, std::int64_t whole) {
  return whole > 0
             ? static_cast<int>(std::lround(100.0 * static_cast<double>(part) / static_cast<double>(whole)))
             : 0;
}

// c_encoding counts Sunday as 0, which matches the first entry of the weekday table. Months count
// from 1, hence the minus one.
std::string long_date(sys_days d) {
  static constexpr const char* weekdays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                             "Thursday", "Friday", "Saturday"};
  static constexpr const char* months[] = {"January",   "February", "March",    "April",
                                           "May",       "June",     "July",     "August",
                                           "September", "October",  "November", "December"};
  year_month_day ymd{d};
  char text[64];
  std::snprintf(text, sizeof text, "%s %u %s %d", weekdays[year_month_weekday{d}.weekday().c_encoding()],
                static_cast<unsigned>(ymd.day()), months[static_cast<unsigned>(ymd.month()) - 1],
                static_cast<int>(ymd.year()));
  return text;
}

// Joins up to `most` entries with commas and puts "and" before the last. Three give "A (2h), B
// (45m) and C (5m)", two give "A (2h) and B (45m)", one gives just "A (2h)".
std::string listed(const std::vector<named_time>& items, std::size_t most) {
  std::string out;
  auto n = std::min(items.size(), most);
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0) out += i + 1 == n ? " and " : ", ";
    out += items[i].name + " (" + report_duration(items[i].seconds) + ")";
  }
  return out;
}
}  // namespace

// Whole hours and the leftover whole minutes, with seconds dropped: 3725 gives "1h 2m", 7200 gives
// "2h" and 59 gives "0m".
std::string report_duration(std::int64_t seconds) {
  auto h = seconds / 3600, m = seconds % 3600 / 60;
  if (h > 0 && m > 0) return std::to_string(h) + "h " + std::to_string(m) + "m";
  if (h > 0) return std::to_string(h) + "h";
  return std::to_string(m) + "m";
}

nlohmann::json write_day_report(const report_subject& who, const day_activity& day,
                                system_clock::time_point generated) {
  std::int64_t split[4] = {0, 0, 0, 0}, total = 0;
  std::map<std::string, std::int64_t, std::less<>> apps, sites;
  std::vector<std::string> tasks;
  for (const auto& s : day.samples) {
    // The category's enum value indexes split. Index 3 counts toward the total but is named
    // nowhere in the narrative or the figures.
    split[static_cast<std::size_t>(s.category)] += s.duration_seconds;
    total += s.duration_seconds;
    apps[std::string{s.application}] += s.duration_seconds;
    // Only samples whose URL yields a host count toward the sites.
    if (auto host = site_host(s.url); !host.empty()) sites[std::string{host}] += s.duration_seconds;
    // Tasks keep the order in which they were first seen, with duplicates dropped.
    if (!s.task_label.empty() && std::ranges::find(tasks, s.task_label) == tasks.end())
      tasks.emplace_back(s.task_label);
  }
  auto top_apps = ranked(apps), top_sites = ranked(sites);
  // Falls back to the machine name when no employee name is set.
  const std::string name = who.employee_name.empty() ? who.machine_name : who.employee_name;
  std::string narrative;
  // With no tracked time, the narrative is a single sentence and every figure is zero.
  if (total == 0) {
    narrative = "No activity was recorded for " + name + " on " + long_date(who.day) + ".";
  } else {
    narrative = name + " tracked " + report_duration(total) + " on " + long_date(who.day) + ": " +
                std::to_string(percent(split[0], total)) + "% productive, " +
                std::to_string(percent(split[1], total)) + "% neutral and " +
                std::to_string(percent(split[2], total)) + "% unproductive. Most of the day went to " +
                listed(top_apps, 3) + ".";
    if (!top_sites.empty()) narrative += " The most visited website was " + listed(top_sites, 1) + ".";
    // A single break reads, for example, "1 break took 15m in all".
    if (day.break_count > 0)
      narrative += " " + std::to_string(day.break_count) + (day.break_count == 1 ? " break" : " breaks") +
                   " took " + report_duration(day.break_seconds) + " in all.";
    else
      narrative += " No breaks were recorded.";
    if (!tasks.empty()) {
      narrative += " Tasks observed: ";
      for (std::size_t i = 0; i < tasks.size(); ++i) narrative += (i ? ", " : "") + tasks[i];
      narrative += ".";
    }
  }
  auto as_list = [](const std::vector<named_time>& items, const char* key) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& i : items) list.push_back({{key, i.name}, {"seconds", i.seconds}});
    return list;
  };
  // The date field is year-month-day, zero-padded.
  year_month_day ymd{who.day};
  char date[16];
  std::snprintf(date, sizeof date, "%04d-%02u-%02u", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
  // "model" is "template" because the narrative comes from the code above.
  return {{"date", date},
          {"model", "template"},
          {"narrative", narrative},
          {"totalSeconds", total},
          {"productiveSeconds", split[0]},
          {"neutralSeconds", split[1]},
          {"unproductiveSeconds", split[2]},
          {"breakCount", day.break_count},
          {"breakSeconds", day.break_seconds},
          {"topApps", as_list(top_apps, "name")},
          {"topSites", as_list(top_sites, "host")},
          {"taskHighlights", tasks},
          {"generatedUtc", format_utc(generated)}};
}
}  // namespace vt::demo
