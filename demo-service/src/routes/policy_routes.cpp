// Monitoring policies: the global policy, a machine's effective policy and its own
// policy, and the list of machines in maintenance mode derived from them.
#include "routes/fleet_support.hpp"
#include "routes/kit/guarded.hpp"
#include "routes/kit/json_body.hpp"
#include "routes/kit/whole_number.hpp"
#include "routes/route_tables.hpp"

namespace vt::demo {
namespace {

// The 409 message for a console save with an outdated version and for a test-control change that
// loses the same check.
constexpr std::string_view stale_text =
    "This policy was changed by someone else since you loaded it. Reload it and make your changes again.";
// The 400 message when "version" is absent, not an integer or negative; the default range admits
// any unsigned value.
constexpr std::string_view version_text = "\"version\" must be the whole number of the policy you loaded.";

// Audit note text; a record without "version" is noted as version=0.
std::string version_note(const json& record) {
  return "version=" + std::to_string(record.value("version", std::int64_t{0}));
}

// Global saves carry no version, so this route answers only 400 or 200; the audit entry has no
// machine id.
response save_global(service_state& state, const route_call& c) {
  auto toggles = read_toggles(c.body);
  if (!toggles) return bad_request(toggles.error());
  auto record = state.policies.save_global(std::move(*toggles), c.rr.now);
  record_audit(state, c, "MonitoringPolicyUpdated", std::nullopt, "Success",
               "scope=global;" + version_note(record));
  return json_response(http::status::ok, record);
}

response save_machine(service_state& state, const route_call& c) {
  // The body also carries "version", named here to read_toggles; its value is read separately
  // below.
  auto toggles = read_toggles(c.body, {"version"});
  if (!toggles) return bad_request(toggles.error());
  // Toggles are checked first, so a body bad in both answers with read_toggles' message.
  auto version = required_whole(c.body, "version", {}, version_text);
  if (!version) return version.error();
  // save_machine returns a variant: stale_policy, or the saved JSON record.
  auto saved = state.policies.save_machine(c.vm.id, std::move(*toggles), static_cast<std::int64_t>(*version),
                                           c.rr.now);
  // A stale save is audited as Failed with both versions, e.g. "scope=vm;stale
  // version=3;current=4", then answered 409.
  if (auto* stale = std::get_if<stale_policy>(&saved)) {
    record_audit(state, c, "MonitoringPolicyUpdated", c.vm.id, "Failed",
                 "scope=vm;stale version=" + std::to_string(*version) +
                     ";current=" + std::to_string(stale->current_version));
    return error_response(http::status::conflict, stale_text, "version_conflict");
  }
  // Otherwise the new record's version goes into the audit note and the record is returned.
  auto& record = std::get<json>(saved);
  record_audit(state, c, "MonitoringPolicyUpdated", c.vm.id, "Success", "scope=vm;" + version_note(record));
  return json_response(http::status::ok, record);
}

// Test control: another administrator's save of some switches of a machine's
// policy, made between a console's load and its save.
response change_machine(service_state& state, const route_call& c) {
  // Starts from the machine's effective policy and overlays only the switches given, so the others
  // keep their effective values.
  auto current = state.policies.effective(c.vm.id);
  auto body = current["toggles"];
  for (const auto& [key, value] : c.body.items()) {
    // One unknown key or non-boolean value refuses the whole change before anything is saved.
    if (!is_policy_key(key) || !value.is_boolean())
      return bad_request("Give policy switches as true or false.");
    body[key] = value;
  }
  auto toggles = read_toggles(body);
  if (!toggles) return bad_request(toggles.error());
  // The version just read is passed, so the caller supplies none; no audit entry is written for
  // this change.
  auto saved = state.policies.save_machine(c.vm.id, std::move(*toggles),
                                           current["version"].get<std::int64_t>(), c.rr.now);
  if (std::holds_alternative<stale_policy>(saved))
    return error_response(http::status::conflict, stale_text, "version_conflict");
  return json_response(http::status::ok, std::get<json>(saved));
}
}  // namespace

route_family policy_routes(service_state& state) {
  // kit is local, but its handlers refer to state itself, not to kit, so they stay valid after
  // return.
  const route_kit kit{state};
  // First table: console routes; second: the test-control route, registered only when add_family
  // is asked to.
  return {{
              {http::verb::get, "/api/monitoring-policies/global",
               kit.guarded(rules::policies_read,
                           [&state](const route_call&) {
                             // Reads need only policies_read and no body.
                             return json_response(http::status::ok, state.policies.global());
                           })},
              {http::verb::put, "/api/monitoring-policies/global",
               kit.guarded(rules::policies_write, reads::body,
                           [&state](const route_call& c) { return save_global(state, c); })},
              {http::verb::get, "/api/monitoring-policies/vm/{vmId}/effective",
               kit.guarded(rules::policies_read, reads::machine,
                           [&state](const route_call& c) {
                             // reads::machine makes an unknown {vmId} a 404 before the effective
                             // policy is computed.
                             return json_response(http::status::ok, state.policies.effective(c.vm.id));
                           })},
              {http::verb::put, "/api/monitoring-policies/vm/{vmId}",
               kit.guarded(rules::policies_write, reads::machine_and_body,
                           [&state](const route_call& c) { return save_machine(state, c); })},
              {http::verb::get, "/api/monitoring-policies/maintenance",
               kit.guarded(rules::policies_read,
                           [&state](const route_call&) {
                             // The maintenance list is derived from a fresh fleet snapshot on each
                             // call.
                             return json_response(http::status::ok,
                                                  state.policies.maintenance(state.fleet.snapshot()));
                           })},
          },
          {
              {http::verb::post, "/__test/monitoring-policies/vm/{vmId}",
               kit.open(reads::machine_and_body,
                        [&state](const route_call& c) { return change_machine(state, c); })},
          }};
}
}  // namespace vt::demo
