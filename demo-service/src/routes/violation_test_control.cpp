// Test control of the security violations: what an agent would report, and moving
// the violations' clock on so auto-release timers come due.
#include "routes/kit/guarded.hpp"
#include "routes/kit/json_body.hpp"
#include "routes/kit/machine_lookup.hpp"
#include "routes/kit/whole_number.hpp"
#include "routes/route_tables.hpp"
#include "state/random_ids.hpp"

namespace vt::demo {
namespace {
// Yields JSON null whenever text_member finds no text under the key.
json violation_text_or_null(const json& body, const char* key) {
  auto text = text_member(body, key);
  return text ? json(*text) : json(nullptr);
}

response raise_violation(service_state& state, const route_call& c) {
  auto vm_id = text_member(c.body, "virtualMachineId");
  // The machine must be named in the body; an unknown id returns find_vm's own error response.
  if (!vm_id) return bad_request("\"virtualMachineId\" is required.");
  auto vm = find_vm(state, *vm_id);
  if (!vm) return vm.error();
  const bool lock = c.body.value("lock", false);
  auto id = random_uuid();
  // The real screenshot of the machine nearest the moment of the lock.
  auto snapshot = c.body.value("snapshot", false)
                      ? state.activity_feeds.nearest_screenshot(vm->id, state.violations.now())
                      : std::nullopt;
  // "lock" sets both lockoutInEffect and requiresLockout. "type" defaults to TamperAttempt and
  // "source" to Agent. detectedUtc comes from the violations' clock, so it moves when that clock
  // is advanced.
  json v{{"id", id},
         {"virtualMachineId", vm->id},
         {"type", text_member(c.body, "type").value_or("TamperAttempt")},
         {"severity", violation_text_or_null(c.body, "severity")},
         {"source", text_member(c.body, "source").value_or("Agent")},
         {"policyLabel", violation_text_or_null(c.body, "policyLabel")},
         {"detail", violation_text_or_null(c.body, "detail")},
         {"targetUrl", violation_text_or_null(c.body, "targetUrl")},
         {"targetApplication", violation_text_or_null(c.body, "targetApplication")},
         {"employeeName", vm->employee_name},
         {"windowsUser", windows_account(*vm)},
         {"detectedUtc", format_utc(state.violations.now())},
         {"clearedUtc", nullptr},
         {"lockoutInEffect", lock},
         {"requiresLockout", lock},
         {"violationLockoutEnabled", true},
         {"autoClearUtc", nullptr},
         {"screenshotRef", snapshot ? json(*snapshot) : json(nullptr)}};
  // The violation is wrapped in a one-element array because apply_lockout_switch works on a list;
  // list[0] is used from here on.
  json list = json::array({v});
  // No lock while the machine's lockout is off or maintenance is on.
  state.policies.apply_lockout_switch(list);
  // Reported by the machine's agent: no administrator acted.
  audit_event reported;
  // The audit entry takes the request's time, while detectedUtc uses the violations' clock; the
  // two differ once that clock has been advanced.
  reported.when = c.rr.now;
  reported.event_type = "SecurityViolationReported";
  reported.vm_id = vm->id;
  reported.result = "Success";
  // "; lock=on" is added only when the lock survived the policy switch. For example, lock true
  // with lockout off gives no suffix.
  reported.metadata = "violation=" + id + "; type=" + list[0]["type"].get<std::string>() +
                      (list[0]["lockoutInEffect"].get<bool>() ? "; lock=on" : "");
  state.audit.append(std::move(reported));
  // The response is what raise returns for the stored violation.
  return json_response(http::status::ok, state.violations.raise(list[0]));
}
}  // namespace

route_table violation_test_control(service_state& state) {
  const route_kit kit{state};
  return {
      {http::verb::post, "/__test/security/violations",
       kit.open(reads::body, [&state](const route_call& c) { return raise_violation(state, c); })},
      {http::verb::post, "/__test/security/advance",
       kit.open(reads::body,
                [&state](const route_call& c) {
                  auto n =
                      required_whole(c.body, "minutes", {0, 60 * 24 * 30}, "\"minutes\" must be 0 to 43200.");
                  if (!n) return n.error();
                  state.violations.advance(std::chrono::minutes(*n));
                  // The clock is advanced before releasing, so timers that become due through this
                  // advance are released in the same call and counted.
                  int released = state.violations.release_due(state.violations.now());
                  return json_response(http::status::ok, {{"released", released}});
                })},
  };
}
}  // namespace vt::demo
