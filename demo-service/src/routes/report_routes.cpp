/*
 * Serves per-machine daily activity reports. One route reads a stored report for a day. The other
 * builds a report from the day's activity plus any external break feed, stores it under the
 * request's date text and records an audit entry. Both handlers run behind guarded wrappers that
 * resolve the machine first, and generate also reads the JSON body.
 */
#include "routes/fleet_support.hpp"
#include "routes/kit/guarded.hpp"
#include "routes/kit/json_body.hpp"
#include "routes/route_tables.hpp"
#include "state/day_report.hpp"

#include <charconv>

namespace vt::demo {
namespace {
using namespace std::chrono;

// "YYYY-MM-DD" naming a real calendar day; nullopt otherwise.
std::optional<sys_days> read_day(std::string_view text) {
  // Fixes the shape first: ten characters, with dashes at offsets 4 and 7. A sign or space
  // elsewhere then fails the digit scan below.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  auto number = [&](std::size_t at, std::size_t n) -> std::optional<int> {
    int v = 0;
    for (std::size_t i = at; i < at + n; ++i) {
      if (text[i] < '0' || text[i] > '9') return std::nullopt;
      v = v * 10 + (text[i] - '0');
    }
    return v;
  };
  auto y = number(0, 4), m = number(5, 2), d = number(8, 2);
  if (!y || !m || !d) return std::nullopt;
  year_month_day ymd{year{*y}, month{static_cast<unsigned>(*m)}, day{static_cast<unsigned>(*d)}};
  // ok() rejects a month above 12 or a day past the month's end, such as day 31 of a 30-day month,
  // even when every character is a digit.
  if (!ymd.ok()) return std::nullopt;
  return sys_days{ymd};
}

const char* const bad_day = "date must be a day as YYYY-MM-DD.";

response find(service_state& state, const route_call& c) {
  auto date = c.rr.param("date");
  // The lookup key is the date text itself, not the parsed day, so only text in this checked form
  // reaches the store.
  if (!read_day(date)) return bad_request(bad_day);
  auto report = state.reports.find(c.vm.id, date);
  if (!report)
    return error_response(http::status::not_found, "No report has been generated for this day.", "not_found");
  return json_response(http::status::ok, *report);
}

response generate(service_state& state, const route_call& c) {
  auto date = text_member(c.body, "date");
  auto day = date ? read_day(*date) : std::nullopt;
  if (!day) return bad_request(bad_day);
  // Only days after the current UTC day are refused, so today can be reported while it is still in
  // progress.
  if (*day > floor<days>(c.rr.now)) return bad_request("date must not be later than today (UTC).");
  auto activity = state.activity.day(c.vm, *day, c.rr.now);
  if (state.activity_feeds.breaks) {
    // The feed gets the whole day: its first second, and day start plus one day minus one second,
    // which is 23:59:59.
    auto more = state.activity_feeds.breaks(c.vm.id, *day,
                                            system_clock::time_point{*day} + days{1} - seconds{1}, c.rr.now);
    activity.break_count += more.count;
    activity.break_seconds += more.seconds;
  }
  auto report = write_day_report({c.vm.employee_name, c.vm.name, *day}, activity, c.rr.now);
  // The report is stored under the body's date text, the same key that find reads from the path.
  state.reports.put(c.vm.id, *date, report);
  record_audit(state, c, "ActivityReportGenerated", c.vm.id, "Success", "date=" + *date);
  return json_response(http::status::ok, report);
}
}  // namespace

route_family report_routes(service_state& state) {
  const route_kit kit{state};
  return {{{http::verb::get, "/api/vms/{vmId}/reports/{date}",
            kit.guarded(rules::reports_read, reads::machine,
                        [&state](const route_call& c) { return find(state, c); })},
           {http::verb::post, "/api/vms/{vmId}/reports/generate",
            kit.guarded(rules::reports_write, reads::machine_and_body,
                        [&state](const route_call& c) { return generate(state, c); })}},
          {}};
}
}  // namespace vt::demo
