/*
 * Serves the employee portal's four POST calls that need no sign-in: sign-in, self-registration,
 * forgot-password and reset-password. Each call reads a JSON body through route_kit::open and acts
 * on the shared service_state. with_state wraps each (state, call) handler so that it captures
 * state by reference, so state must outlive the returned route_family. Sign-in counts failures per
 * remote address in login_limiter and returns a signed access token. Registration binds a new
 * pending account to the workstation named by its code. The reset pair goes through state.portal,
 * which sends a link and later checks and spends its token.
 */
#include "auth/password_hash.hpp"
#include "http/trimmed.hpp"
#include "routes/kit/guarded.hpp"
#include "routes/kit/json_body.hpp"
#include "routes/portal_texts.hpp"
#include "routes/route_tables.hpp"
#include "state/random_ids.hpp"

namespace vt::demo {
namespace {
using namespace std::chrono;
// Used as the exp claim: a sign-in at 08:00 UTC gets a token that expires at 20:00 UTC.
constexpr auto employee_token_lifetime = hours(12);

// Every refusal based on account status is a 403, and a distinct code lets the client tell
// pending, rejected and disabled apart.
response refused_sign_in(std::string_view message, std::string_view code) {
  return error_response(http::status::forbidden, message, code);
}

response employee_login(service_state& state, const route_call& c) {
  const auto& rr = c.rr;
  auto email = text_member(c.body, "email");
  auto password = text_member(c.body, "password");
  if (!email || !password) return bad_request("Email and password are required.");
  // The key is per remote address, not per email, so failures with different emails from one
  // address count together. The prefix keeps this key apart from the administrator sign-in's
  // "login:" key, which is cleared further down.
  auto key = "employee-login:" + rr.remote_address;
  // This check runs before the account lookup, so a blocked address gets 429 even with correct
  // credentials, and no password is checked.
  if (state.login_limiter.blocked(key, rr.now))
    return error_response(http::status::too_many_requests,
                          "Too many attempts. Please wait a minute and try again.", "too_many_attempts");
  // Only the email is trimmed; the password is checked exactly as sent.
  auto emp = state.accounts.find_employee_by_email(trim_spaces(*email));
  // An unknown email and a wrong password share one branch and one message, and both count as a
  // failure.
  if (!emp || !state.accounts.check_employee_password(emp->id, *password)) {
    state.login_limiter.record_failure(key, rr.now);
    return error_response(http::status::unauthorized, "Invalid email or password.", "invalid_credentials");
  }
  // The state is told only to whoever knows the password.
  if (emp->status == "PendingApproval")
    return refused_sign_in("Your account is waiting for an administrator's approval.", "pending_approval");
  // These refusals neither record a failure nor clear the limiter.
  if (emp->status == "Rejected")
    return refused_sign_in("Your registration was declined. Please contact your administrator.",
                           "registration_rejected");
  // Any status other than the three named, unknown values included, is refused as disabled.
  if (emp->status != "Active")
    return refused_sign_in("This account is disabled. Please contact your administrator.",
                           "account_disabled");
  // The limiter is cleared only once the status check has passed.
  state.login_limiter.clear(key);
  // The console tries the administrator sign-in first, so that failure is forgiven too.
  state.login_limiter.clear("login:" + rr.remote_address);
  state.accounts.record_employee_login(emp->id, format_utc(rr.now));
  // The claims hold the subject id, the role "Employee", the email and the display name, plus
  // issued-at and expiry in Unix seconds.
  access_claims claims{emp->id,           "Employee",      emp->email,
                       emp->display_name, to_unix(rr.now), to_unix(rr.now + employee_token_lifetime)};
  // The account is read again so that the profile shows the login just recorded. If that lookup
  // fails, the copy found before is used.
  auto fresh = state.accounts.find_employee(emp->id).value_or(*emp);
  return json_response(http::status::ok,
                       {{"accessToken", sign_access_token(claims, state.settings.jwt_signing_key)},
                        {"employee", employee_profile_json(fresh)}});
}

// Checks run in a fixed order and the first failure is answered: required fields, then lengths,
// email shape, password rules, workstation code and finally a duplicate email.
response employee_register(service_state& state, const route_call& c) {
  auto name = required_text(c.body, "displayName", "Your full name is required.");
  if (!name) return name.error();
  auto email = required_text(c.body, "email", "Your email address is required.");
  if (!email) return email.error();
  auto password = text_member(c.body, "password");
  // The password is not trimmed the way the other fields are; it is refused only when empty.
  if (!password || password->empty()) return bad_request("A password is required.");
  auto code = required_text(c.body, "vmCode", "The workstation code is required.");
  if (!code) return code.error();
  auto job_title = optional_text(c.body, "jobTitle", "The job title");
  if (!job_title) return job_title.error();
  if (auto r = length_refusal(*name, longest_portal_name, "Your full name")) return bad_request(*r);
  if (auto r = length_refusal(*job_title, longest_portal_name, "The job title")) return bad_request(*r);
  if (auto r = length_refusal(*email, longest_portal_email, "The email address")) return bad_request(*r);
  // Only a rough shape test: "a@b" passes, while "a b@c" and "ab.c" fail.
  if (email->find('@') == std::string::npos || email->find(' ') != std::string::npos)
    return bad_request("Enter a valid email address.");
  if (auto r = password_refusal(*password, "Your password")) return bad_request(*r);
  auto vm = state.fleet.find_by_code(*code);
  if (!vm)
    return bad_request("No workstation has the code " + *code +
                       ". Check the code your administrator gave you.");
  // An existing account with the same email blocks registration unless that account was Rejected,
  // which lets a declined employee register again.
  if (auto held = state.accounts.find_employee_by_email(*email); held && held->status != "Rejected")
    return bad_request("An account with this email address already exists.");
  employee_account account;
  account.id = random_uuid();
  account.email = *email;
  account.display_name = *name;
  account.job_title = *job_title;
  account.status = "PendingApproval";
  account.password_hash = hash_password(*password, state.settings.pbkdf2_iterations);
  account.vm_index = -1;
  // The workstation is bound before the account is stored. If add_employee then fails, the next
  // branch unbinds it so the workstation does not point at an account that was never added.
  if (!state.fleet.bind_employee_if_free(vm->id, account.id))
    return bad_request("This workstation already has an employee account. Ask your administrator for help.");
  if (!state.accounts.add_employee(account)) {
    state.fleet.set_employee_account(vm->id, std::nullopt);
    return bad_request("An account with this email address already exists.");
  }
  // The answer is 201 with a message and no token, because the new account stays PendingApproval
  // until an administrator acts.
  return json_response(
      http::status::created,
      {{"message", "Your account was created and is waiting for an administrator's approval. "
                   "You can sign in once it is approved."}});
}

response employee_forgot_password(service_state& state, const route_call& c) {
  auto email = text_member(c.body, "email");
  if (!email || trim_spaces(*email).empty()) return bad_request("Enter your email address.");
  // A link is sent only for an Active account; unknown, pending, rejected and disabled addresses
  // silently get nothing.
  if (auto emp = state.accounts.find_employee_by_email(trim_spaces(*email)); emp && emp->status == "Active")
    state.portal.send_reset_link(emp->id, emp->email, c.rr.now);
  // The same answer whether or not the address exists: no account discovery.
  return json_response(
      http::status::ok,
      {{"message", "If that address belongs to an employee account, a reset link is on its way."}});
}

// The token is spent only after the link, the account's status and the password rules have all
// passed, so a refused password does not use up the link. A failed spend means another request
// used the token after it was checked.
response employee_reset_password(service_state& state, const route_call& c) {
  auto token = text_member(c.body, "token");
  auto password = text_member(c.body, "newPassword");
  if (!token || token->empty()) return bad_request("This reset link is not valid.");
  if (!password || password->empty()) return bad_request("A new password is required.");
  auto account_id = state.portal.reset_account(*token, c.rr.now);
  if (!account_id) return bad_request(account_id.error());
  auto emp = state.accounts.find_employee(*account_id);
  if (!emp || emp->status != "Active") return bad_request("This reset link is not valid.");
  if (auto r = password_refusal(*password, "Your new password")) return bad_request(*r);
  if (!state.portal.spend(*token)) return bad_request("This reset link was already used. Ask for a new one.");
  // The hash is computed before update_employee, and the callback also clears
  // must_change_password.
  auto hash = hash_password(*password, state.settings.pbkdf2_iterations);
  state.accounts.update_employee(*account_id, [&](employee_account& e) {
    e.password_hash = hash;
    e.must_change_password = false;
  });
  return json_response(http::status::ok, {{"message", "Your password has been reset."}});
}

// state is captured by reference and answer by value.
route_handler with_state(const route_kit& kit, service_state& state, state_handler answer) {
  return kit.open(reads::body, [&state, answer](const route_call& c) { return answer(state, c); });
}
}  // namespace

// The second member adds portal_test_control's routes beside the four portal calls.
route_family employee_auth_routes(service_state& state) {
  const route_kit kit{state};
  return {{
              {http::verb::post, "/api/employee/auth/login", with_state(kit, state, employee_login)},
              {http::verb::post, "/api/employee/auth/register", with_state(kit, state, employee_register)},
              {http::verb::post, "/api/employee/auth/forgot-password",
               with_state(kit, state, employee_forgot_password)},
              {http::verb::post, "/api/employee/auth/reset-password",
               with_state(kit, state, employee_reset_password)},
          },
          portal_test_control(state)};
}
}  // namespace vt::demo
