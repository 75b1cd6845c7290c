#include "routes/route_support.hpp"
#include "routes/route_tables.hpp"

namespace vt::demo {
namespace {
using namespace std::chrono;
constexpr auto employee_token_lifetime = hours(12);

std::string trim_copy(std::string s) {
  auto b = s.find_first_not_of(" \t\r\n");
  auto e = s.find_last_not_of(" \t\r\n");
  return b == std::string::npos ? std::string{} : s.substr(b, e - b + 1);
}

std::expected<employee_account, response> authorize_employee(service_state& state, const route_request& rr) {
  auto token = bearer_token(rr);
  if (!token)
    return std::unexpected(error_response(http::status::unauthorized, "Authentication required.", "unauthorized"));
  auto claims = verify_access_token(*token, state.settings.jwt_signing_key, rr.now);
  if (!claims || claims->role != "Employee")
    return std::unexpected(
        error_response(http::status::unauthorized, "The access token is invalid or has expired.", "invalid_token"));
  auto emp = state.accounts.find_employee(claims->sub);
  if (!emp || emp->status != "Active")
    return std::unexpected(error_response(http::status::unauthorized, "The account is not active.", "account_inactive"));
  return *emp;
}
} // namespace

route_table employee_auth_routes(service_state& state) {
  return {
      {http::verb::post, "/api/employee/auth/login",
       [&state](const route_request& rr) {
         auto body = parse_json_object(rr.req);
         if (body.error)
           return *body.error;
         auto email = text_member(*body.value, "email");
         auto password = text_member(*body.value, "password");
         if (!email || !password)
           return error_response(http::status::bad_request, "Email and password are required.", "invalid_request");
         auto key = "employee-login:" + rr.remote_address;
         if (state.login_limiter.blocked(key, rr.now))
           return error_response(http::status::too_many_requests,
                                 "Too many attempts. Please wait a minute and try again.", "too_many_attempts");
         auto emp = state.accounts.find_employee_by_email(trim_copy(*email));
         if (!emp || !state.accounts.check_employee_password(emp->id, *password)) {
           state.login_limiter.record_failure(key, rr.now);
           return error_response(http::status::unauthorized, "Invalid email or password.", "invalid_credentials");
         }
         if (emp->status == "PendingApproval")
           return error_response(http::status::forbidden, "Your account is waiting for an administrator's approval.",
                                 "pending_approval");
         if (emp->status != "Active")
           return error_response(http::status::forbidden, "This account is disabled. Please contact your administrator.",
                                 "account_disabled");
         state.login_limiter.clear(key);
         // The console tries the administrator sign-in first, so that failure is forgiven too.
         state.login_limiter.clear("login:" + rr.remote_address);
         state.accounts.record_employee_login(emp->id, format_utc(rr.now));
         access_claims c{emp->id, "Employee", emp->email, emp->display_name, to_unix(rr.now),
                         to_unix(rr.now + employee_token_lifetime)};
         auto fresh = state.accounts.find_employee(emp->id).value_or(*emp);
         return json_response(http::status::ok, {{"accessToken", sign_access_token(c, state.settings.jwt_signing_key)},
                                                 {"employee", employee_profile_json(fresh)}});
       }},
      {http::verb::post, "/api/employee/auth/forgot-password",
       [](const route_request& rr) {
         auto body = parse_json_object(rr.req);
         if (body.error)
           return *body.error;
         auto email = text_member(*body.value, "email");
         if (!email || trim_copy(*email).empty())
           return error_response(http::status::bad_request, "Enter your email address.", "invalid_request");
         // The same answer whether or not the address exists: no account discovery.
         return json_response(http::status::ok,
                              {{"message", "If that address belongs to an employee account, a reset link is on its way."}});
       }},
      {http::verb::get, "/api/employee/me",
       [&state](const route_request& rr) {
         auto emp = authorize_employee(state, rr);
         if (!emp)
           return emp.error();
         return json_response(http::status::ok, employee_profile_json(*emp));
       }},
      {http::verb::post, "/api/employee/logout",
       [&state](const route_request& rr) {
         auto emp = authorize_employee(state, rr);
         if (!emp)
           return emp.error();
         return no_content();
       }},
  };
}
} // namespace vt::demo
