// What the guards read and report: guard statuses, the website filters (global and
// each machine's), a machine's approved GitHub accounts and the GitHub org tokens.
// Tokens are write-only: answers carry only whether one is configured, and audit
// events never name them.
#include "routes/fleet_support.hpp"
#include "routes/kit/guarded.hpp"
#include "routes/kit/json_body.hpp"
#include "routes/kit/whole_number.hpp"
#include "routes/route_tables.hpp"

namespace vt::demo {
namespace {

// The 409 answer when a save checked against a version is refused.
constexpr std::string_view guard_stale_text =
    "This policy was changed by someone else since you loaded it. Reload it and make your changes again.";
constexpr std::string_view guard_version_text =
    "\"version\" must be the whole number of the policy you loaded.";
// Measured in bytes, after whitespace has been stripped.
constexpr std::size_t guard_token_limit = 512;

response guard_status_of(service_state& state, const route_call& c) {
  // A machine that has not reported a guard status gets a 404, not an empty object.
  auto s = state.guard.status(c.vm.id);
  if (!s)
    return error_response(http::status::not_found, "This machine has not reported a guard.", "not_found");
  return json_response(http::status::ok, *s);
}

// The global filter carries no version, so the last save wins; it is always audited as a success.
response save_global_filter(service_state& state, const route_call& c) {
  auto edited = read_web_filter(c.body);
  if (!edited) return bad_request(edited.error());
  auto saved = state.guard.save_global_filter(std::move(*edited));
  record_audit(state, c, "WebFilterPolicyUpdated", std::nullopt, "Success", "scope=global");
  return json_response(http::status::ok, saved);
}

// The body's version must match the stored one, and save_machine_filter returns nothing when it
// does not. That refusal is audited as Failed before the 409; a success audits the new version
// read from the saved policy.
response save_machine_filter(service_state& state, const route_call& c) {
  auto edited = read_web_filter(c.body);
  if (!edited) return bad_request(edited.error());
  auto version = required_whole(c.body, "version", {}, guard_version_text);
  if (!version) return version.error();
  auto saved =
      state.guard.save_machine_filter(c.vm.id, std::move(*edited), static_cast<std::int64_t>(*version));
  if (!saved) {
    record_audit(state, c, "WebFilterPolicyUpdated", c.vm.id, "Failed", "scope=vm;stale");
    return error_response(http::status::conflict, guard_stale_text, "version_conflict");
  }
  record_audit(state, c, "WebFilterPolicyUpdated", c.vm.id, "Success",
               "scope=vm;version=" + std::to_string((*saved)["version"].get<std::int64_t>()));
  return json_response(http::status::ok, *saved);
}

response save_accounts(service_state& state, const route_call& c) {
  auto logins = c.body.find("logins");
  // A body that is not a list, or that has more than 500 entries, gets the same message as one
  // with an entry that is not a text. The usernames are not checked here, and save_accounts may
  // return warnings.
  if (logins == c.body.end() || !logins->is_array() || logins->size() > 500)
    return bad_request("\"logins\" must be a list of GitHub usernames.");
  std::vector<std::string> typed;
  for (const auto& l : *logins) {
    if (!l.is_string()) return bad_request("\"logins\" must be a list of GitHub usernames.");
    typed.push_back(l.get<std::string>());
  }
  auto version = required_whole(c.body, "version", {}, guard_version_text);
  if (!version) return version.error();
  auto saved = state.guard.save_accounts(c.vm.id, typed, static_cast<std::int64_t>(*version));
  // Unlike the machine filter, a stale save here leaves no audit event.
  if (!saved) return error_response(http::status::conflict, guard_stale_text, "version_conflict");
  record_audit(state, c, "GitHubAccountsUpdated", c.vm.id, "Success",
               "count=" + std::to_string(saved->accounts["logins"].size()));
  return json_response(http::status::ok, {{"accounts", saved->accounts}, {"warnings", saved->warnings}});
}

// A vm_id of nullopt sets the organisation's global token; a machine id sets that machine's token.
response set_guard_token(service_state& state, const route_call& c, std::optional<std::string> vm_id) {
  auto token = text_member(c.body, "token");
  if (!token) return bad_request("\"token\" must be a text.");
  auto trimmed = *token;
  // Spaces, tabs, CR and LF are removed anywhere, not only at the ends, so "ab c\n" becomes "abc"
  // and a token pasted across lines is joined.
  std::erase_if(trimmed, [](char ch) { return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n'; });
  if (trimmed.empty()) return bad_request("Paste a fine-grained personal access token first.");
  if (trimmed.size() > guard_token_limit) return bad_request("That token is too long.");
  auto saved = state.guard.set_token(vm_id, trimmed, c.rr.now);
  // The metadata records only the scope, never the token.
  record_audit(state, c, "GitHubOrgTokenSet", vm_id, "Success", vm_id ? "scope=vm" : "scope=global");
  return json_response(http::status::ok, saved);
}

response clear_guard_token(service_state& state, const route_call& c, std::optional<std::string> vm_id) {
  // Clearing passes nullopt as the token and is audited as a success whether or not a token was
  // set.
  auto saved = state.guard.set_token(vm_id, std::nullopt, c.rr.now);
  record_audit(state, c, "GitHubOrgTokenCleared", vm_id, "Success", vm_id ? "scope=vm" : "scope=global");
  return json_response(http::status::ok, saved);
}
}  // namespace

// The first list holds the guarded console routes; the second holds the test route, opened without
// a rule.
route_family guard_routes(service_state& state) {
  const route_kit kit{state};
  // The machine filter's base path, reused for the accounts and token sub-paths.
  const std::string vm_filter = "/api/web-filter-policies/vm/{vmId}";
  return {
      {
          {http::verb::get, "/api/guard-status",
           kit.guarded(rules::policies_read,
                       [&state](const route_call&) {
                         // Every machine's status is gated by policies_read, while one machine's
                         // status is gated by machines_read.
                         return json_response(http::status::ok, state.guard.statuses());
                       })},
          {http::verb::get, "/api/guard-status/{vmId}",
           kit.guarded(rules::machines_read, reads::machine,
                       [&state](const route_call& c) { return guard_status_of(state, c); })},
          {http::verb::get, "/api/web-filter-policies/global",
           kit.guarded(rules::policies_read,
                       [&state](const route_call&) {
                         return json_response(http::status::ok, state.guard.global_filter());
                       })},
          {http::verb::put, "/api/web-filter-policies/global",
           kit.guarded(rules::policies_write, reads::body,
                       [&state](const route_call& c) { return save_global_filter(state, c); })},
          {http::verb::put, "/api/web-filter-policies/global/github-org-token",
           kit.guarded(rules::guard_global_token, reads::body,
                       [&state](const route_call& c) { return set_guard_token(state, c, std::nullopt); })},
          {http::verb::delete_, "/api/web-filter-policies/global/github-org-token",
           kit.guarded(rules::guard_global_token,
                       [&state](const route_call& c) { return clear_guard_token(state, c, std::nullopt); })},
          {http::verb::get, vm_filter,
           kit.guarded(rules::machines_read, reads::machine,
                       [&state](const route_call& c) {
                         return json_response(http::status::ok, state.guard.machine_filter(c.vm.id));
                       })},
          {http::verb::put, vm_filter,
           kit.guarded(rules::guard_machine_write, reads::machine_and_body,
                       [&state](const route_call& c) { return save_machine_filter(state, c); })},
          {http::verb::get, vm_filter + "/github-accounts",
           kit.guarded(rules::machines_read, reads::machine,
                       [&state](const route_call& c) {
                         return json_response(http::status::ok, state.guard.accounts(c.vm.id));
                       })},
          {http::verb::put, vm_filter + "/github-accounts",
           kit.guarded(rules::guard_machine_write, reads::machine_and_body,
                       [&state](const route_call& c) { return save_accounts(state, c); })},
          {http::verb::put, vm_filter + "/github-org-token",
           kit.guarded(rules::guard_machine_write, reads::machine_and_body,
                       [&state](const route_call& c) { return set_guard_token(state, c, c.vm.id); })},
          {http::verb::delete_, vm_filter + "/github-org-token",
           kit.guarded(rules::guard_machine_write, reads::machine,
                       [&state](const route_call& c) { return clear_guard_token(state, c, c.vm.id); })},
      },
      {
          // A machine's reported guard status: fields to replace, or null to remove it.
          {http::verb::post, "/__test/guard-status/{vmId}",
           kit.open(reads::machine_and_body,
                    [&state](const route_call& c) {
                      // A "remove" key with any value deletes the status; otherwise the whole body
                      // is passed as the fields to set.
                      state.guard.set_status(c.vm.id, c.body.contains("remove") ? json(nullptr) : c.body);
                      // Answers with the status as it stands after the change, or null once it has
                      // been removed.
                      return json_response(http::status::ok,
                                           state.guard.status(c.vm.id).value_or(json(nullptr)));
                    })},
      }};
}
}  // namespace vt::demo
