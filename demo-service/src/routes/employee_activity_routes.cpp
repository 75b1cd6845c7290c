// The employee's own figures, from the same activity book as the console's summaries:
// an employee sees of their machine exactly what an administrator sees of it.
#include "routes/kit/guarded.hpp"
#include "routes/kit/whole_number.hpp"
#include "routes/route_tables.hpp"
#include "state/activity_book.hpp"

namespace vt::demo {
namespace {
// Cap on the summary's top-applications list; the calendar passes 0 because it reads only totals.
constexpr std::size_t most_own_applications = 50;

// The employee's machine, as a list the activity book sums over (empty when unbound).
std::vector<vm_record> machines_of_employee(service_state& state, const employee_account& e) {
  std::vector<vm_record> out;
  // An employee bound to no machine gets an empty list, and the routes still answer instead of
  // failing.
  if (auto vm = state.fleet.find_by_employee_account(e.id)) out.push_back(std::move(*vm));
  return out;
}

response own_summary(service_state& state, const route_call& c) {
  // query_whole fails on a malformed or out-of-range value and yields an empty inner value when
  // days is absent, which the next line refuses.
  auto n = query_whole(c.rr, "days", {1, 60}, "days must be a whole number from 1 to 60.");
  if (!n) return n.error();
  if (!*n) return bad_request("days is required: a whole number from 1 to 60.");
  // Today since UTC midnight and the whole days before it.
  std::chrono::system_clock::time_point from =
      std::chrono::floor<std::chrono::days>(c.rr.now) - std::chrono::days{static_cast<int>(**n) - 1};
  // For example, days=3 at 14:00 UTC covers from midnight two days back up to now, and days=1
  // covers today only.
  auto s = state.activity.summarize(machines_of_employee(state, c.employee), from, c.rr.now, c.rr.now,
                                    most_own_applications);
  json apps = json::array();
  for (const auto& a : s.top_applications)
    apps.push_back({{"applicationName", a.application_name}, {"totalSeconds", a.total_seconds}});
  return json_response(http::status::ok, {{"totalSeconds", s.total_seconds},
                                          {"productiveSeconds", s.productive_seconds},
                                          {"neutralSeconds", s.neutral_seconds},
                                          {"unproductiveSeconds", s.unproductive_seconds},
                                          {"unknownSeconds", s.unknown_seconds},
                                          {"topApplications", std::move(apps)}});
}

response own_calendar(service_state& state, const route_call& c) {
  auto year = query_whole(c.rr, "year", {1970, 9999}, "year must be a whole number from 1970 to 9999.");
  if (!year) return year.error();
  auto month = query_whole(c.rr, "month", {1, 12}, "month must be a whole number from 1 to 12.");
  if (!month) return month.error();
  if (!*year || !*month) return bad_request("year and month are required.");
  // The range checks above keep year and month valid for chrono.
  const std::chrono::year_month ym{std::chrono::year{static_cast<int>(**year)},
                                   std::chrono::month{static_cast<unsigned>(**month)}};
  auto machines = machines_of_employee(state, c.employee);
  json list = json::array();
  const std::chrono::sys_days first{ym / 1}, end{ym / std::chrono::last};
  // Walks the month one UTC day at a time, stopping after its last day or at the first day
  // starting at or after now; on the 15th of the current month, days 1 through 15 are read.
  for (auto d = first; d <= end && std::chrono::system_clock::time_point{d} < c.rr.now;
       d += std::chrono::days{1}) {
    auto s = state.activity.summarize(machines, d, d + std::chrono::days{1}, c.rr.now, 0);
    // Days with no recorded time are left out of the list.
    if (s.total_seconds > 0) list.push_back({{"date", format_utc(d)}, {"totalSeconds", s.total_seconds}});
  }
  return json_response(http::status::ok, {{"year", **year}, {"month", **month}, {"days", std::move(list)}});
}
}  // namespace

// Both figure routes read nothing beyond the signed-in employee, and their answers cover only that
// employee's machine.
route_family employee_activity_routes(service_state& state) {
  const route_kit kit{state};
  return {{
              {http::verb::get, "/api/employee/summary", kit.employee(reads::nothing, own_summary)},
              {http::verb::get, "/api/employee/calendar", kit.employee(reads::nothing, own_calendar)},
              // This service offers no support conversation yet; the portal hears so from the 404.
              {http::verb::get, "/api/employee/messages/unread", kit.employee([](const route_call&) {
                 return error_response(http::status::not_found, "Messaging is not available on this service.",
                                       "not_found");
               })},
          },
          {}};
}
}  // namespace vt::demo
