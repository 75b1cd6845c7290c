// The employee's own breaks: one at a time, kept in the hub's break book and told to
// the administrators' consoles as "BreakChanged", as the breaks the hub plays are.
#include "hub/hub_events.hpp"
#include "hub/hub_service.hpp"
#include "routes/kit/guarded.hpp"
#include "routes/kit/whole_number.hpp"

namespace vt::demo {
namespace {
using json = nlohmann::json;
// Planned break length in seconds: 60 is one minute and 240 * 60 = 14400 is four hours, matching
// the message below.
constexpr std::uint64_t shortest_portal_break = 60, longest_portal_break = 240 * 60;
// Compared with size(), so the limit counts bytes of the text rather than characters.
constexpr std::size_t longest_break_reason = 200;

// endedUtc is null for a running break, and plannedDurationSeconds is echoed from the break
// record.
json break_record(const break_change& b, std::optional<sys_time> ended) {
  return {{"startedUtc", format_utc(b.started_utc)},
          {"endedUtc", ended ? json(format_utc(*ended)) : json()},
          {"plannedDurationSeconds", b.planned_duration_seconds}};
}

response break_conflict(std::string_view message) {
  return error_response(http::status::conflict, message, "conflict");
}

std::optional<vm_record> employee_machine(service_state& state, const route_call& c) {
  return state.fleet.find_by_employee_account(c.employee.id);
}

response no_machine() { return break_conflict("Your account is not bound to a workstation."); }
}  // namespace

// The routes hold only a weak pointer to the hub and do not keep it alive; once it is gone, active
// reports no break, and start and end answer as if no machine were bound. state refers into the
// hub's service.
route_family employee_break_routes(const std::shared_ptr<hub_service>& hub) {
  auto& state = hub->service();
  const route_kit kit{state};
  std::weak_ptr<hub_service> weak = hub;
  return {{
              {http::verb::get, "/api/employee/breaks/active",
               kit.employee([&state, weak](const route_call& c) -> response {
                 auto vm = employee_machine(state, c);
                 auto h = weak.lock();
                 auto running = vm && h ? h->breaks().running(vm->id, c.rr.now) : std::nullopt;
                 if (!running) return no_content();
                 return json_response(http::status::ok, break_record(*running, std::nullopt));
               })},
              {http::verb::post, "/api/employee/breaks/start",
               kit.employee(
                   reads::body,
                   [&state, weak](const route_call& c) -> response {
                     // Required and bounded; a 30-minute break is sent as 1800.
                     auto planned = required_whole(
                         c.body, "plannedDurationSeconds", {shortest_portal_break, longest_portal_break},
                         "A break is planned for 1 to 240 minutes: plannedDurationSeconds from 60 to 14400.");
                     if (!planned) return planned.error();
                     // reason is optional, and null counts the same as absent.
                     if (auto r = c.body.find("reason"); r != c.body.end() && !r->is_null()) {
                       if (!r->is_string()) return bad_request("The reason must be a text.");
                       if (r->get_ref<const std::string&>().size() > longest_break_reason)
                         return bad_request("The reason must be at most 200 characters.");
                     }
                     auto vm = employee_machine(state, c);
                     auto h = weak.lock();
                     if (!vm || !h) return no_machine();
                     // start returns nothing when the machine already has a running break, keeping
                     // one break at a time per machine.
                     auto started = h->breaks().start(vm->id, c.employee.display_name, c.rr.now,
                                                      static_cast<std::int64_t>(*planned));
                     if (!started) return break_conflict("You are already on a break.");
                     // The consoles hear about the break only after the book has accepted it.
                     h->publish(break_changed_event, to_json(*started));
                     return json_response(http::status::ok, break_record(*started, std::nullopt));
                   })},
              {http::verb::post, "/api/employee/breaks/end",
               kit.employee([&state, weak](const route_call& c) -> response {
                 auto vm = employee_machine(state, c);
                 auto h = weak.lock();
                 if (!vm || !h) return no_machine();
                 auto ended = h->breaks().end(vm->id, c.rr.now);
                 if (!ended) return break_conflict("You are not on a break.");
                 h->publish(break_changed_event, to_json(*ended));
                 // The end time is start plus elapsed seconds; a break started at 10:00:00 with
                 // 900 elapsed ends at 10:15:00.
                 auto at = ended->started_utc + std::chrono::seconds{ended->elapsed_seconds};
                 return json_response(http::status::ok, break_record(*ended, at));
               })},
          },
          {}};
}
}  // namespace vt::demo
