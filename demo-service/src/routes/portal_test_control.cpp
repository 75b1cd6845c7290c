// Test control of the employee portal: accounts made and decided without the console,
// the mail the portal sent, and its clock.
#include "auth/password_hash.hpp"
#include "http/trimmed.hpp"
#include "routes/kit/guarded.hpp"
#include "routes/kit/json_body.hpp"
#include "routes/kit/whole_number.hpp"
#include "routes/route_tables.hpp"
#include "state/random_ids.hpp"

namespace vt::demo {
namespace {
// The 404 sentence for address lookups, e.g. "No pending registration has this address."
response no_account(std::string_view what) {
  return error_response(http::status::not_found,
                        std::string{"No "} + std::string{what} + " has this address.", "not_found");
}

response add_employee(service_state& state, const route_call& c) {
  auto email = text_member(c.body, "email");
  auto name = text_member(c.body, "displayName");
  auto password = text_member(c.body, "password");
  // Email and name must be non-blank after trimming, but the password need only be non-empty, so "
  // " is accepted as a password.
  if (!email || trim_spaces(*email).empty() || !name || trim_spaces(*name).empty() || !password ||
      password->empty())
    return bad_request("\"email\", \"displayName\" and \"password\" must be texts that are not empty.");
  // "temporary" defaults to false and becomes must_change_password.
  auto temporary = c.body.value("temporary", false);
  // The duplicate check uses the trimmed address, the same form stored below.
  if (state.accounts.find_employee_by_email(trim_spaces(*email)))
    return error_response(http::status::conflict, "An account with this email address already exists.",
                          "conflict");
  std::optional<vm_record> vm;
  // With a vmCode, that workstation must exist and have no employee account yet.
  if (auto code = text_member(c.body, "vmCode")) {
    vm = state.fleet.find_by_code(trim_spaces(*code));
    if (!vm) return error_response(http::status::not_found, "No workstation has this code.", "not_found");
    if (vm->employee_account_id)
      return error_response(http::status::conflict, "That workstation already has an employee account.",
                            "conflict");
  } else {
    // Without one, the first enrolled machine with no account, in snapshot order, is chosen.
    for (const auto& m : state.fleet.snapshot())
      if (!m.employee_account_id && m.enrollment_state == "Enrolled") {
        vm = m;
        break;
      }
    if (!vm) return error_response(http::status::conflict, "No enrolled workstation is free.", "conflict");
  }
  employee_account account;
  account.id = random_uuid();
  account.email = trim_spaces(*email);
  account.display_name = trim_spaces(*name);
  account.status = "Active";
  account.must_change_password = temporary;
  // The password is hashed as given, untrimmed, with the configured PBKDF2 iteration count.
  account.password_hash = hash_password(*password, state.settings.pbkdf2_iterations);
  account.vm_index = -1;
  // The earlier free check read a copy; binding decides again, and the account is stored only
  // after it succeeds, so a 409 here stores no account.
  if (!state.fleet.bind_employee_if_free(vm->id, account.id))
    return error_response(http::status::conflict, "That workstation already has an employee account.",
                          "conflict");
  state.accounts.add_employee(account);
  // 201 with the new account's id and the bound machine.
  return json_response(http::status::created, {{"id", account.id}, {"virtualMachineId", vm->id}});
}

// Moves the account of that address from `from` (any state when empty) to `to`.
response decide(service_state& state, const route_call& c, std::string_view from, const std::string& to) {
  auto email = text_member(c.body, "email");
  // A missing or non-text "email" is 400 before any lookup.
  if (!email) return bad_request("\"email\" must be a text.");
  auto emp = state.accounts.find_employee_by_email(trim_spaces(*email));
  // An unknown address and a wrong current status both give 404; approving an already Active
  // account answers "No pending registration has this address."
  if (!emp || (!from.empty() && emp->status != from))
    return no_account(from.empty() ? "employee account" : "pending registration");
  // The status changes first; a rejection then releases the workstation.
  state.accounts.update_employee(emp->id, [&](employee_account& e) { e.status = to; });
  // A declined registration lets go of the workstation, so someone can register on it.
  if (to == "Rejected")
    if (auto vm = state.fleet.find_by_employee_account(emp->id))
      state.fleet.set_employee_account(vm->id, std::nullopt);
  // 204 whether or not a workstation was released.
  return no_content();
}
}  // namespace

// Every route here is open, so none checks a token.
route_table portal_test_control(service_state& state) {
  const route_kit kit{state};
  auto& s = state;
  return {
      {http::verb::post, "/__test/portal/employees",
       kit.open(reads::body, [&s](const route_call& c) { return add_employee(s, c); })},
      {http::verb::get, "/__test/portal/employees",
       kit.open(reads::nothing,
                [&s](const route_call& c) {
                  // The query address is trimmed before lookup, as add_employee trims before
                  // storing.
                  auto emp =
                      s.accounts.find_employee_by_email(trim_spaces(c.rr.query_value("email").value_or("")));
                  if (!emp) return no_account("employee account");
                  auto vm = s.fleet.find_by_employee_account(emp->id);
                  auto body = employee_profile_json(*emp);
                  // virtualMachineId is null when no machine is bound to the account.
                  body["virtualMachineId"] = vm ? json(vm->id) : json();
                  return json_response(http::status::ok, body);
                })},
      {http::verb::post, "/__test/portal/registrations/approve",
       kit.open(reads::body,
                [&s](const route_call& c) { return decide(s, c, "PendingApproval", "Active"); })},
      {http::verb::post, "/__test/portal/registrations/reject",
       kit.open(reads::body,
                [&s](const route_call& c) { return decide(s, c, "PendingApproval", "Rejected"); })},
      {http::verb::post, "/__test/portal/employees/disable",
       kit.open(reads::body, [&s](const route_call& c) { return decide(s, c, "", "Disabled"); })},
      {http::verb::get, "/__test/portal/outbox",
       kit.open(reads::nothing,
                [&s](const route_call& c) {
                  json list = json::array();
                  // Each message for the trimmed ?to= address is converted with to_json, in outbox
                  // order, into a JSON array.
                  for (const auto& m : s.portal.outbox(trim_spaces(c.rr.query_value("to").value_or(""))))
                    list.push_back(to_json(m));
                  return json_response(http::status::ok, list);
                })},
      {http::verb::post, "/__test/portal/clock",
       kit.open(reads::body,
                [&s](const route_call& c) {
                  // 0 to 525600 minutes, a 365-day year; 0 is accepted and moves the clock by
                  // nothing.
                  auto m = required_whole(c.body, "advanceMinutes", {0, 525'600},
                                          "\"advanceMinutes\" must be a whole number from 0 to 525600.");
                  if (!m) return m.error();
                  // The cast is lossless because the range caps the value far below the int64
                  // maximum.
                  s.portal.advance_clock(std::chrono::minutes{static_cast<std::int64_t>(*m)});
                  return no_content();
                })},
  };
}
}  // namespace vt::demo
