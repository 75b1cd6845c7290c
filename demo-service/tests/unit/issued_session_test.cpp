// The test control's ready-made administrator session: the cookie a password sign-in sets,
// from the same session store, so refresh, rotation, sign-out and expiry treat it alike.
#include "auth/jwt.hpp"
#include "service_fixture.hpp"
#include "state/utc_text.hpp"

namespace vt::demo::testing {
namespace {

std::string issue_body(const std::string& email) { return nlohmann::json{{"email", email}}.dump(); }

std::string login_body(const std::string& email, const std::string& password) {
  return nlohmann::json{{"email", email}, {"password", password}, {"totpCode", nullptr}}.dump();
}

std::vector<std::pair<std::string, std::string>> with_cookie(const std::string& token,
                                                             const std::string& origin = {}) {
  std::vector<std::pair<std::string, std::string>> h{{"Cookie", "vt_refresh=" + token}};
  if (!origin.empty()) h.emplace_back("Origin", origin);
  return h;
}

// The Set-Cookie header with its token blanked, to compare attributes alone.
std::string attributes_of(const response& res) {
  auto sc = set_cookie_of(res);
  auto token = cookie_token(sc);
  if (!token.empty()) sc.replace(sc.find(token), token.size(), "TOKEN");
  return sc;
}

TEST(IssuedSession, SetsTheSameCookieAsAPasswordSignInForEachPageOrigin) {
  for (std::string origin : {std::string{}, std::string{own_origin}, std::string{"varnelteam://localhost"}}) {
    SCOPED_TRACE(origin);
    service_fixture fx;
    std::vector<std::pair<std::string, std::string>> h;
    if (!origin.empty()) h.emplace_back("Origin", origin);
    auto signed_in =
        fx.call(http::verb::post, "/api/auth/login", login_body("admin@example.test", "admin-pw"), h).res;
    auto issued = fx.call(http::verb::post, "/__test/refresh/issue", issue_body("admin@example.test"), h).res;
    ASSERT_EQ(issued.result_int(), 200) << issued.body();
    EXPECT_EQ(attributes_of(issued), attributes_of(signed_in));
    EXPECT_NE(cookie_token(set_cookie_of(issued)), cookie_token(set_cookie_of(signed_in)))
        << "a sign-in family of its own";
    auto answer = service_fixture::body(issued);
    EXPECT_EQ(answer["administrator"]["email"], "admin@example.test");
    EXPECT_EQ(answer["maxAgeSeconds"], fx.state->admin_sessions.lifetime().count());
  }
}

TEST(IssuedSession, RefreshesAsTheAccountRotatesAndEndsWithSignOut) {
  service_fixture fx;
  auto issued = fx.call(http::verb::post, "/__test/refresh/issue", issue_body("MONITOR@example.test")).res;
  ASSERT_EQ(issued.result_int(), 200) << issued.body();
  auto token = cookie_token(set_cookie_of(issued));
  ASSERT_FALSE(token.empty());

  auto refreshed = fx.call(http::verb::post, "/api/auth/refresh", {}, with_cookie(token, own_origin)).res;
  ASSERT_EQ(refreshed.result_int(), 200) << refreshed.body();
  auto claims = verify_access_token(service_fixture::body(refreshed)["accessToken"].get<std::string>(),
                                    fx.state->settings.jwt_signing_key, fx.now);
  ASSERT_TRUE(claims);
  EXPECT_EQ(claims->sub, "monitor");
  EXPECT_EQ(claims->role, "ReadOnlyMonitor");
  auto rotated = cookie_token(set_cookie_of(refreshed));
  EXPECT_NE(rotated, token);
  EXPECT_EQ(fx.state->accounts.find_admin("monitor")->last_login_utc, format_utc(fx.now))
      << "recorded like a sign-in";

  EXPECT_EQ(fx.call(http::verb::post, "/api/auth/logout", {}, with_cookie(rotated)).res.result_int(), 204);
  EXPECT_EQ(fx.call(http::verb::post, "/api/auth/refresh", {}, with_cookie(rotated)).res.result_int(), 401);
}

TEST(IssuedSession, LivesInTheSessionStoreThatExpiryAndResetClear) {
  for (const char* clear : {"/__test/refresh/expire-all", "/__test/reset"}) {
    SCOPED_TRACE(clear);
    service_fixture fx;
    auto token = cookie_token(set_cookie_of(
        fx.call(http::verb::post, "/__test/refresh/issue", issue_body("super@example.test")).res));
    EXPECT_EQ(fx.state->admin_sessions.live_count(fx.now), 1u);
    EXPECT_EQ(fx.call(http::verb::post, clear).res.result_int(), 204);
    EXPECT_EQ(fx.call(http::verb::post, "/api/auth/refresh", {}, with_cookie(token)).res.result_int(), 401);
  }
}

TEST(IssuedSession, RefusesWhatASignInWouldRefuseAndSetsNoCookie) {
  struct refusal {
    const char* name;
    std::string body;
    int status;
  };
  for (const auto& r : {refusal{"no email", "{}", 400}, refusal{"blank email", issue_body(""), 400},
                        refusal{"not JSON", "email=super@example.test", 400},
                        refusal{"unknown account", issue_body("nobody@example.test"), 404},
                        refusal{"employee, not administrator", issue_body("emp@example.test"), 404},
                        refusal{"disabled account", issue_body("off@example.test"), 403}}) {
    SCOPED_TRACE(r.name);
    service_fixture fx;
    auto res = fx.call(http::verb::post, "/__test/refresh/issue", r.body).res;
    EXPECT_EQ(res.result_int(), r.status) << res.body();
    EXPECT_EQ(set_cookie_of(res), "");
    EXPECT_EQ(fx.state->admin_sessions.live_count(fx.now), 0u);
  }
}

TEST(IssuedSession, IsNotAnsweredWithoutTestControl) {
  service_fixture fx{40, false};
  auto res = fx.call(http::verb::post, "/__test/refresh/issue", issue_body("super@example.test")).res;
  EXPECT_EQ(res.result_int(), 404);
  EXPECT_EQ(set_cookie_of(res), "");
}
}  // namespace
}  // namespace vt::demo::testing
