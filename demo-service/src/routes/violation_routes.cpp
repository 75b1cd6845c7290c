// The security violations: the list, clearing one (which lifts its lock) and the
// one auto-release timer of a lock.
#include "routes/fleet_support.hpp"
#include "routes/kit/guarded.hpp"
#include "routes/kit/whole_number.hpp"
#include "routes/route_tables.hpp"

namespace vt::demo {
namespace {
// A lock lifted or timed is an administrator's decision over an employee's machine:
// it goes to the audit trail with the violation it concerned.
response violation_change_answer(service_state& state, const route_call& c, const violation_store::change& ch,
                                 const std::string& event_type, const std::string& metadata) {
  // A failed change passes the store's status and message straight through, for example 404 for an
  // unknown id, and writes no audit entry.
  if (ch.status != 200) return error_response(static_cast<http::status>(ch.status), ch.message);
  // value(..., "") gives empty strings for missing fields instead of throwing. The metadata is
  // appended directly after "violation=<id>", so callers pass their own leading "; ".
  record_audit(state, c, event_type, ch.violation.value("virtualMachineId", ""), "Success",
               "violation=" + ch.violation.value("id", "") + metadata);
  return json_response(http::status::ok, ch.violation);
}

// A lock the policies switched off (lockout off, maintenance on) is no lock to time.
bool holds_lock_now(service_state& state, const std::string& id) {
  // Only uncleared violations are listed. The policy switch is applied to this local list to learn
  // whether the lock is in effect right now.
  auto list = state.violations.violations(false, std::nullopt);
  state.policies.apply_lockout_switch(list);
  for (const auto& v : list)
    if (v["id"] == id) return v["lockoutInEffect"].get<bool>();
  // Cleared ids are absent from this list too, so they also reach set_lock_timer and get its
  // answer.
  return true;  // unknown ids get the store's 404
}
}  // namespace

route_family violation_routes(service_state& state) {
  const route_kit kit{state};
  return {
      {
          {http::verb::get, "/api/security-violations",
           kit.guarded(rules::security_read,
                       [&state](const route_call& c) {
                         // When "cleared" is absent both kinds are listed. Any text other than
                         // exactly true or false is a 400, so "True" is refused.
                         std::optional<bool> cleared;
                         if (auto text = c.rr.query_value("cleared")) {
                           if (*text == "true")
                             cleared = true;
                           else if (*text == "false")
                             cleared = false;
                           else
                             return bad_request("\"cleared\" must be true or false.");
                         }
                         // Timers that have come due are released before reading, so the list does
                         // not show a lock whose auto-release time has passed.
                         state.violations.release_due(state.violations.now());
                         state.violations.attach_seeded_screenshots(
                             [&state](const std::string& vm_id, std::chrono::system_clock::time_point at) {
                               return state.activity_feeds.nearest_screenshot(vm_id, at);
                             });
                         auto list = state.violations.violations(cleared, c.rr.query_value("vmId"));
                         // The lockout and maintenance policies are applied to the listed JSON
                         // after it is read from the store.
                         state.policies.apply_lockout_switch(list);
                         return json_response(http::status::ok, list);
                       })},
          {http::verb::post, "/api/security-violations/{id}/clear",
           kit.guarded(rules::security_write,
                       [&state](const route_call& c) {
                         return violation_change_answer(
                             state, c,
                             state.violations.clear(std::string{c.rr.param("id")}, state.violations.now()),
                             "SecurityViolationCleared", "");
                       })},
          {http::verb::post, "/api/security-violations/{id}/lock-timer",
           kit.guarded(rules::security_write, reads::body,
                       [&state](const route_call& c) {
                         // The range check allows 15 to 1440, and the line below narrows that to
                         // four values, so 30 passes here but gets the 400 there.
                         auto n = required_whole(c.body, "minutes", {15, 1440},
                                                 "\"minutes\" must be 15, 60, 240 or 1440.");
                         if (!n) return n.error();
                         if (*n != 15 && *n != 60 && *n != 240 && *n != 1440)
                           return bad_request("\"minutes\" must be 15, 60, 240 or 1440.");
                         std::string id{c.rr.param("id")};
                         // Due timers are released first so that a lock already past its release
                         // time is not timed again.
                         state.violations.release_due(state.violations.now());
                         if (!holds_lock_now(state, id))
                           return error_response(http::status::conflict,
                                                 "This violation is not holding a lock.");
                         // The audit metadata ends, for example, "; minutes=60".
                         return violation_change_answer(state, c,
                                                        state.violations.set_lock_timer(
                                                            id, static_cast<int>(*n), state.violations.now()),
                                                        "SecurityLockTimerSet",
                                                        "; minutes=" + std::to_string(*n));
                       })},
      },
      violation_test_control(state)};
}
}  // namespace vt::demo
