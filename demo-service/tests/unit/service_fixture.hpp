/*
 * Builds a complete service from `test_settings()` and registers the core routes on a
 * `server_context`. Each request is handed straight to `dispatch` with the fixture's own `now`, so
 * a test moves the service's time by assigning that member. The seeded accounts cover a super
 * administrator, an administrator with restricted tabs, a monitor, an account with TOTP and
 * recovery codes, and a disabled one. There are also two employees and one SSO connection.
 * `sign_in`, `get` and `body` wrap `call`, and the free functions pull a token out of a Set-Cookie
 * header.
 */
#pragma once
// A whole stand-in without sockets: state, router and context, driven through dispatch().
#include "auth/totp.hpp"
#include "config/settings.hpp"
#include "http/json_response.hpp"
#include "routes/route_tables.hpp"
#include "server/server_context.hpp"
#include "state/service_state.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace vt::demo::testing {

// The origin the routes are registered with, and the first one CORS admits. `call` sends a
// matching Host header.
inline constexpr const char* own_origin = "http://127.0.0.1:5080";
inline constexpr const char* totp_secret = "GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ";  // "12345678901234567890"

inline service_settings test_settings() {
  service_settings s;
  s.jwt_signing_key = "unit-test-signing-key-0123456789abcdef";
  s.pbkdf2_iterations = 1000;
  // Fills the shared fields of a seeded account. The display name comes from the id, so "super"
  // becomes "Name super", and every account gets the same fixed creation time.
  auto admin = [](std::string id, std::string email, std::string role, std::string password) {
    admin_seed a;
    a.id = std::move(id);
    a.email = std::move(email);
    a.display_name = "Name " + a.id;
    a.role = std::move(role);
    a.password = std::move(password);
    a.created_utc = "2024-01-01T00:00:00.000Z";
    return a;
  };
  s.administrators.push_back(admin("super", "super@example.test", "SuperAdministrator", "super-pw"));
  auto a = admin("admin", "admin@example.test", "Administrator", "admin-pw");
  // Security None and Policies ReadOnly are what restrict this account in the security and
  // time-limit tests.
  a.tab_permissions = {{"Security", "None"}, {"Policies", "ReadOnly"}};
  a.capabilities = {"VarnelDnsView"};
  s.administrators.push_back(a);
  auto m = admin("monitor", "monitor@example.test", "ReadOnlyMonitor", "monitor-pw");
  m.tab_permissions = {{"Logs", "None"}};
  s.administrators.push_back(m);
  auto mfa = admin("mfa", "mfa@example.test", "Administrator", "mfa-pw");
  mfa.totp_secret = totp_secret;
  mfa.recovery_codes = {"AAAA-1111", "BBBB-2222"};
  s.administrators.push_back(mfa);
  auto off = admin("off", "off@example.test", "Administrator", "off-pw");
  off.status = "Disabled";
  s.administrators.push_back(off);
  s.employees.push_back({"emp", "emp@example.test", "Zoë Müller", "Analyst", "emp-pw", "Active", false,
                         std::nullopt, 0,
                         "2024-06-03T09:12:00.000Z"});  // consented to everything, as the demo's employee
  s.employees.push_back({"pending", "pending@example.test", "Noël", "", "pending-pw", "PendingApproval",
                         false, std::nullopt, -1,
                         std::nullopt});  // on no machine: no consents to narrow a view
  s.sso_connections.push_back({"google", "Google Workspace", "super@example.test"});
  return s;
}

struct service_fixture {
  // Declared before `ctx`, so it is destroyed after it. `ctx.test_control` points into this state
  // and stays valid for as long as `ctx` lives.
  std::unique_ptr<service_state> state;
  server_context ctx;
  // A fixed instant, so every run sees the same time. Subclasses and tests reassign it.
  std::chrono::system_clock::time_point now =
      std::chrono::system_clock::time_point{std::chrono::seconds{1'800'000'000}};

  // Forty machines by default. `test_control` both decides whether `ctx` gets the test-control
  // hook and is passed on to `register_core_routes`.
  explicit service_fixture(std::size_t fleet_size = 40, bool test_control = true,
                           service_settings settings = test_settings()) {
    state_config c;
    c.fleet_size = fleet_size;
    state = std::make_unique<service_state>(std::move(settings), c);
    ctx.cors.admit(own_origin);
    // The second admitted origin uses a custom scheme.
    ctx.cors.admit("varnelteam://localhost");
    if (test_control) ctx.test_control = &state->test_control;
    register_core_routes(ctx, *state, own_origin, test_control);
  }

  dispatch_result call(http::verb method, std::string target, std::string body = {},
                       std::vector<std::pair<std::string, std::string>> headers = {},
                       std::string remote = "10.0.0.1") {
    // The 11 is HTTP/1.1. Headers are inserted, not set, so a caller may repeat a field.
    request req{method, target, 11};
    req.set(http::field::host, "127.0.0.1:5080");
    for (auto& [k, v] : headers) req.insert(k, v);
    // An empty body sends no Content-Type. `prepare_payload` then sets the length either way.
    if (!body.empty()) {
      req.set(http::field::content_type, "application/json");
      req.body() = std::move(body);
    }
    req.prepare_payload();
    return dispatch(ctx, req, remote, now);
  }

  response get(std::string target, const std::string& token = {}) {
    std::vector<std::pair<std::string, std::string>> h;
    if (!token.empty()) h.emplace_back("Authorization", "Bearer " + token);
    return call(http::verb::get, std::move(target), {}, h).res;
  }

  // Parsing without exceptions: a body that is not JSON gives a discarded value instead of
  // throwing, and tests read fields from that.
  static nlohmann::json body(const response& res) {
    return nlohmann::json::parse(res.body(), nullptr, false);
  }

  // Signs in with a password (no code) and returns the access token.
  std::string sign_in(const std::string& email, const std::string& password) {
    auto res = call(http::verb::post, "/api/auth/login",
                    nlohmann::json{{"email", email}, {"password", password}, {"totpCode", nullptr}}.dump())
                   .res;
    EXPECT_EQ(res.result_int(), 200) << res.body();
    return body(res).value("accessToken", "");
  }
};

// Only the first Set-Cookie header is read. The result is empty when there is none.
inline std::string set_cookie_of(const response& res) {
  auto it = res.find(http::field::set_cookie);
  return it == res.end() ? std::string{} : std::string{it->value()};
}

// "vt_refresh=abc; Path=..." → "abc"
inline std::string cookie_token(const std::string& set_cookie) {
  auto eq = set_cookie.find('=');
  auto semi = set_cookie.find(';');
  if (eq == std::string::npos) return {};
  return set_cookie.substr(eq + 1, semi - eq - 1);
}
}  // namespace vt::demo::testing
