// Time limits on websites and applications: the rules, each machine's statuses,
// more time for a machine and a restart of a one-time limit.
#include "http/trimmed.hpp"
#include "routes/fleet_support.hpp"
#include "routes/kit/guarded.hpp"
#include "routes/kit/json_body.hpp"
#include "routes/kit/machine_lookup.hpp"
#include "routes/kit/whole_number.hpp"
#include "routes/route_tables.hpp"

#include <array>

namespace vt::demo {
namespace {
// These are the only extra-time amounts add_time accepts. The whole-number check allows 15..60,
// and this list narrows that to three values.
constexpr std::array<int, 3> time_offers = {15, 30, 60};

// The optional machine id and label serialize as null when absent. A null virtualMachineId is the
// case rule_for treats as an every-machine rule.
json to_json(const time_limit_rule& r) {
  return {{"id", r.id},
          {"version", r.version},
          {"virtualMachineId", r.vm_id ? json(*r.vm_id) : json(nullptr)},
          {"kind", r.kind},
          {"target", r.target},
          {"label", r.label ? json(*r.label) : json(nullptr)},
          {"allowanceMinutes", r.allowance_minutes},
          {"repeat", r.repeat},
          {"enabled", r.enabled}};
}

// Embeds the full rule beside the usage figures; periodEndsUtc is null when the status has no
// period end.
json to_json(const time_limit_status& s) {
  return {{"rule", to_json(s.rule)},
          {"allowanceSeconds", s.allowance_seconds},
          {"secondsUsed", s.seconds_used},
          {"remainingSeconds", s.remaining_seconds},
          {"exhausted", s.exhausted},
          {"periodEndsUtc", s.period_ends ? json(format_utc(*s.period_ends)) : json(nullptr)}};
}

// Builds the one-line audit text. For example, kind "Website", target "news", 30 minutes and
// repeat "Daily", enabled, gives "Website news: 30 min every day". Any repeat other than "Daily"
// reads as "one time", and a disabled rule gets " (off)".
std::string describe(const time_limit_rule& r) {
  return r.kind + " " + r.target + ": " + std::to_string(r.allowance_minutes) + " min " +
         (r.repeat == "Daily" ? "every day" : "one time") + (r.enabled ? "" : " (off)");
}

// A rule tied to one machine needs the per-machine write right; a rule with no machine id needs
// the every-machine right. Handlers check this after the route's own guard, so both must pass.
const access_rule& rule_for(const std::optional<std::string>& vm_id) {
  return vm_id ? rules::machine_time_limits_write : rules::every_machine_time_limits_write;
}

response rule_not_found() {
  return error_response(http::status::not_found, "No time limit has this id.", "not_found");
}

// The members a new or changed rule carries, checked; or the 400/404 answer.
std::expected<time_limit_fields, response> read_fields(service_state& state, const json& body) {
  time_limit_fields f;
  // enabled is set only when present, and only a boolean is accepted. add_rule overwrites it, so
  // it takes effect only on changes.
  if (auto on = body.find("enabled"); on != body.end()) {
    if (!on->is_boolean()) return std::unexpected(bad_request("enabled must be true or false."));
    f.enabled = on->get<bool>();
  }
  auto vm = body.find("virtualMachineId");
  // A given machine id must name a known machine. find_vm's own error response is returned
  // unchanged, and the stored id is the one the lookup returns.
  if (vm != body.end() && !vm->is_null()) {
    if (!vm->is_string())
      return std::unexpected(bad_request("virtualMachineId must be a machine id or null."));
    auto machine = find_vm(state, vm->get<std::string>());
    if (!machine) return std::unexpected(std::move(machine.error()));
    f.vm_id = machine->id;
  }
  // A missing or non-text kind, repeat or target becomes an empty string and is left for
  // field_problem to judge.
  f.kind = text_member(body, "kind").value_or("");
  f.repeat = text_member(body, "repeat").value_or("");
  f.target = trim_spaces(text_member(body, "target").value_or(""));
  // A label of only spaces is dropped, so it serializes as null rather than as an empty text.
  if (auto label = body.find("label"); label != body.end() && !label->is_null()) {
    if (!label->is_string()) return std::unexpected(bad_request("label must be a text or null."));
    auto trimmed = trim_spaces(label->get<std::string>());
    if (!trimmed.empty()) f.label = std::move(trimmed);
  }
  auto minutes = body.find("allowanceMinutes");
  if (minutes != body.end() && minutes->is_number_integer()) {
    auto m = minutes->get<std::int64_t>();
    // Values outside 0..longest_once_minutes become -1 before the narrowing cast, the same marker
    // as a missing value, so field_problem refuses them.
    f.allowance_minutes = m < 0 || m > longest_once_minutes ? -1 : static_cast<int>(m);
  } else {
    f.allowance_minutes = -1;  // absent, fractional or not a number: refused below
  }
  // field_problem judges the assembled fields, and its text becomes the 400 message.
  if (auto problem = field_problem(f)) return std::unexpected(bad_request(*problem));
  return f;
}

response list_rules(service_state& state, const route_call&) {
  json out = json::array();
  // Every rule, whether tied to a machine or not, is listed under the read guard alone.
  for (const auto& r : state.timed_access.rules()) out.push_back(to_json(r));
  return json_response(http::status::ok, out);
}

response machine_statuses(service_state& state, const route_call& c) {
  json out = json::array();
  for (const auto& s : state.timed_access.statuses(c.vm, c.rr.now)) out.push_back(to_json(s));
  return json_response(http::status::ok, out);
}

response add_rule(service_state& state, const route_call& c) {
  auto fields = read_fields(state, c.body);
  if (!fields) return fields.error();
  // The fields are read before the right is checked, because which right applies depends on the
  // machine id requested in the body.
  if (auto no = refusal(c.who, rule_for(fields->vm_id))) return *no;
  fields->enabled = true;  // a new limit starts on
  // add returns the stored rule, and that rule is what the audit text and the 201 body show.
  auto rule = state.timed_access.add(std::move(*fields), c.rr.now);
  record_audit(state, c, "TimedAccessRuleCreated", rule.vm_id, "Success", describe(rule));
  return json_response(http::status::created, to_json(rule));
}

response change_rule(service_state& state, const route_call& c) {
  auto id = std::string{c.rr.param("ruleId")};
  // The stored rule decides the right needed, so a caller cannot reach an every-machine rule by
  // naming a machine in the body.
  auto current = state.timed_access.rule(id);
  if (!current) return rule_not_found();
  if (auto no = refusal(c.who, rule_for(current->vm_id))) return *no;
  // The version range is 1..INT64_MAX, so the cast to a signed 64-bit value below keeps the
  // number. Any refusal of the given version other than unknown_rule is answered as a 409
  // conflict.
  auto version = required_whole(c.body, "version", {1, static_cast<std::uint64_t>(INT64_MAX)},
                                "version must be the limit's version, a whole number from 1.");
  if (!version) return version.error();
  auto fields = read_fields(state, c.body);
  if (!fields) return fields.error();
  // Moving a rule would change which right governs it. The machine id must therefore match
  // exactly, which includes both being null.
  if (fields->vm_id != current->vm_id)
    return bad_request(
        "A time limit stays on the computers it was made for: virtualMachineId cannot change.");
  auto changed =
      state.timed_access.update(id, static_cast<std::int64_t>(*version), std::move(*fields), c.rr.now);
  if (!changed) {
    // The rule can vanish between the lookup and the update, which gives 404; any other refusal is
    // answered as a version conflict.
    if (changed.error() == rule_refusal::unknown_rule) return rule_not_found();
    return error_response(http::status::conflict,
                          "This time limit was changed by someone else. Reload it and try again.",
                          "version_conflict");
  }
  record_audit(state, c, "TimedAccessRuleUpdated", changed->vm_id, "Success", describe(*changed));
  return json_response(http::status::ok, to_json(*changed));
}

response remove_rule(service_state& state, const route_call& c) {
  auto id = std::string{c.rr.param("ruleId")};
  auto current = state.timed_access.rule(id);
  if (!current) return rule_not_found();
  if (auto no = refusal(c.who, rule_for(current->vm_id))) return *no;
  // remove can still fail if the rule went between the lookup and the removal. The audit then uses
  // the copy read beforehand, since the rule no longer exists.
  if (!state.timed_access.remove(id)) return rule_not_found();
  record_audit(state, c, "TimedAccessRuleDeleted", current->vm_id, "Success", describe(*current));
  return no_content();
}

response restart_rule(service_state& state, const route_call& c) {
  auto id = std::string{c.rr.param("ruleId")};
  auto current = state.timed_access.rule(id);
  if (!current) return rule_not_found();
  if (auto no = refusal(c.who, rule_for(current->vm_id))) return *no;
  // Only a repeat of exactly "Once" can be restarted; any other value is refused with 400.
  if (current->repeat != "Once")
    return bad_request("Only a one-time limit can be restarted; a daily limit comes back at midnight.");
  if (!state.timed_access.restart(id, c.rr.now)) return rule_not_found();
  record_audit(state, c, "TimedAccessRuleRestarted", current->vm_id, "Success", describe(*current));
  return no_content();
}

response add_time(service_state& state, const route_call& c) {
  // The check has two steps: the range 15..60, then the list. So 45 passes the first step and
  // fails the second.
  auto minutes = required_whole(c.body, "minutes", {15, 60}, "minutes must be 15, 30 or 60.");
  if (!minutes) return minutes.error();
  if (std::ranges::find(time_offers, static_cast<int>(*minutes)) == time_offers.end())
    return bad_request("minutes must be 15, 30 or 60.");
  auto id = std::string{c.rr.param("ruleId")};
  // Any false result from add_time is answered with one 404 for this rule id on this machine.
  if (!state.timed_access.add_time(c.vm, id, static_cast<int>(*minutes), c.rr.now))
    return error_response(http::status::not_found, "No time limit with this id applies to this computer.",
                          "not_found");
  record_audit(state, c, "TimedAccessTimeAdded", c.vm.id, "Success",
               "+" + std::to_string(*minutes) + " min for time limit " + id);
  return no_content();
}
}  // namespace

route_family timed_access_routes(service_state& state) {
  const route_kit kit{state};
  // The routes that change rules are guarded by time_limits_change. Each of their handlers also
  // requires the machine or every-machine right that rule_for picks.
  return {{
              {http::verb::get, "/api/timed-access/rules", kit.guarded(rules::policies_read, list_rules)},
              {http::verb::post, "/api/timed-access/rules",
               kit.guarded(rules::time_limits_change, reads::body,
                           [&state](const route_call& c) { return add_rule(state, c); })},
              {http::verb::put, "/api/timed-access/rules/{ruleId}",
               kit.guarded(rules::time_limits_change, reads::body,
                           [&state](const route_call& c) { return change_rule(state, c); })},
              {http::verb::delete_, "/api/timed-access/rules/{ruleId}",
               kit.guarded(rules::time_limits_change, remove_rule)},
              {http::verb::post, "/api/timed-access/rules/{ruleId}/restart",
               kit.guarded(rules::time_limits_change, restart_rule)},
              {http::verb::get, "/api/vms/{vmId}/timed-access",
               kit.guarded(rules::machines_read, reads::machine,
                           [&state](const route_call& c) { return machine_statuses(state, c); })},
              {http::verb::post, "/api/vms/{vmId}/timed-access/{ruleId}/add-time",
               kit.guarded(rules::machine_time_limits_write, reads::machine_and_body,
                           [&state](const route_call& c) { return add_time(state, c); })},
          },
          {
              // The machine has used exactly `secondsUsed` of the limit's current period;
              // simulated use pauses until the period ends, so tests read exact times.
              {http::verb::post, "/__test/timed-access/{vmId}/{ruleId}/used",
               kit.open(reads::machine_and_body,
                        [&state](const route_call& c) {
                          auto seconds = required_whole(c.body, "secondsUsed", {0, 43200ull * 60 * 2},
                                                        "\"secondsUsed\" must be a whole number from 0.");
                          if (!seconds) return seconds.error();
                          // A rule that set_used does not accept for this machine is answered with
                          // the same 404 as an unknown rule.
                          if (!state.timed_access.set_used(c.vm, std::string{c.rr.param("ruleId")},
                                                           static_cast<std::int64_t>(*seconds), c.rr.now))
                            return rule_not_found();
                          return no_content();
                        })},
          }};
}
}  // namespace vt::demo
