#include "http/trimmed.hpp"
#include "routes/kit/guarded.hpp"
#include "routes/kit/json_body.hpp"
#include "routes/route_tables.hpp"

namespace vt::demo {
namespace {
using namespace std::chrono;
constexpr auto employee_token_lifetime = hours(12);

response employee_login(service_state& state, const route_call& c) {
  const auto& rr = c.rr;
  auto email = text_member(c.body, "email");
  auto password = text_member(c.body, "password");
  if (!email || !password) return bad_request("Email and password are required.");
  auto key = "employee-login:" + rr.remote_address;
  if (state.login_limiter.blocked(key, rr.now))
    return error_response(http::status::too_many_requests,
                          "Too many attempts. Please wait a minute and try again.", "too_many_attempts");
  auto emp = state.accounts.find_employee_by_email(trim_spaces(*email));
  if (!emp || !state.accounts.check_employee_password(emp->id, *password)) {
    state.login_limiter.record_failure(key, rr.now);
    return error_response(http::status::unauthorized, "Invalid email or password.", "invalid_credentials");
  }
  if (emp->status == "PendingApproval")
    return error_response(http::status::forbidden, "Your account is waiting for an administrator's approval.",
                          "pending_approval");
  if (emp->status != "Active")
    return error_response(http::status::forbidden,
                          "This account is disabled. Please contact your administrator.", "account_disabled");
  state.login_limiter.clear(key);
  // The console tries the administrator sign-in first, so that failure is forgiven too.
  state.login_limiter.clear("login:" + rr.remote_address);
  state.accounts.record_employee_login(emp->id, format_utc(rr.now));
  access_claims claims{emp->id,           "Employee",      emp->email,
                       emp->display_name, to_unix(rr.now), to_unix(rr.now + employee_token_lifetime)};
  auto fresh = state.accounts.find_employee(emp->id).value_or(*emp);
  return json_response(http::status::ok,
                       {{"accessToken", sign_access_token(claims, state.settings.jwt_signing_key)},
                        {"employee", employee_profile_json(fresh)}});
}
}  // namespace

route_family employee_auth_routes(service_state& state) {
  const route_kit kit{state};
  return {
      {
          {http::verb::post, "/api/employee/auth/login",
           kit.open(reads::body, [&state](const route_call& c) { return employee_login(state, c); })},
          {http::verb::post, "/api/employee/auth/forgot-password",
           kit.open(reads::body,
                    [](const route_call& c) {
                      auto email = text_member(c.body, "email");
                      if (!email || trim_spaces(*email).empty())
                        return bad_request("Enter your email address.");
                      // The same answer whether or not the address exists: no account discovery.
                      return json_response(
                          http::status::ok,
                          {{"message",
                            "If that address belongs to an employee account, a reset link is on its way."}});
                    })},
          {http::verb::get, "/api/employee/me", kit.employee([](const route_call& c) {
             return json_response(http::status::ok, employee_profile_json(c.employee));
           })},
          {http::verb::post, "/api/employee/logout",
           kit.employee([](const route_call&) { return no_content(); })},
      },
      {}};
}
}  // namespace vt::demo
