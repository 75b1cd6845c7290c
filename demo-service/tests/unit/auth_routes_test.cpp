#include "service_fixture.hpp"

#include "auth/jwt.hpp"
#include "http/url.hpp"

namespace vt::demo::testing {
namespace {
using namespace std::chrono;
using nlohmann::json;

std::string login_body(const std::string& email, const std::string& password, json code = nullptr) {
  return json{{"email", email}, {"password", password}, {"totpCode", code}}.dump();
}

TEST(Login, AnswersByCredentialsAndAccountState) {
  struct lcase {
    const char* name;
    std::string body;
    int status;
    const char* code;  // service code, or "" for success
  };
  const std::vector<lcase> cases = {
      {"right password", login_body("super@example.test", "super-pw"), 200, ""},
      {"email in other case, spaces", login_body("  SUPER@example.TEST ", "super-pw"), 200, ""},
      {"wrong password", login_body("super@example.test", "nope"), 401, "invalid_credentials"},
      {"unknown email", login_body("ghost@example.test", "super-pw"), 401, "invalid_credentials"},
      {"employee credentials", login_body("emp@example.test", "emp-pw"), 401, "invalid_credentials"},
      {"disabled account", login_body("off@example.test", "off-pw"), 403, "account_disabled"},
      {"password as number", R"({"email":"super@example.test","password":5})", 400, "invalid_request"},
      {"code as number", login_body("super@example.test", "super-pw", 123456), 400, "invalid_request"},
      {"not JSON", "{email:", 400, "invalid_json"},
      {"JSON array", "[]", 400, "invalid_json"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    service_fixture fx;
    auto res = fx.call(http::verb::post, "/api/auth/login", c.body).res;
    EXPECT_EQ(res.result_int(), c.status) << res.body();
    auto b = service_fixture::body(res);
    if (std::string_view{c.code}.empty()) {
      EXPECT_FALSE(b.value("mfaRequired", true));
      auto claims =
          verify_access_token(b.value("accessToken", ""), fx.state->settings.jwt_signing_key, fx.now);
      ASSERT_TRUE(claims);
      EXPECT_EQ(claims->sub, "super");
      EXPECT_EQ(claims->role, "SuperAdministrator");
      EXPECT_EQ(claims->exp - claims->iat, 900);
      EXPECT_NE(set_cookie_of(res).find("HttpOnly"), std::string::npos);
    } else {
      EXPECT_EQ(b.value("code", ""), c.code);
      EXPECT_TRUE(b["message"].is_string());
      EXPECT_TRUE(set_cookie_of(res).empty());
    }
  }
}

TEST(Login, TwoFactorAccountAsksForACodeThenAcceptsTotpOrRecoveryCodeOnce) {
  service_fixture fx;
  auto ask = fx.call(http::verb::post, "/api/auth/login", login_body("mfa@example.test", "mfa-pw")).res;
  EXPECT_EQ(ask.result_int(), 200);
  EXPECT_EQ(service_fixture::body(ask), (json{{"mfaRequired", true}}));
  EXPECT_TRUE(set_cookie_of(ask).empty());

  auto blank =
      fx.call(http::verb::post, "/api/auth/login", login_body("mfa@example.test", "mfa-pw", "  ")).res;
  EXPECT_EQ(service_fixture::body(blank), (json{{"mfaRequired", true}}));

  auto code = totp_at("12345678901234567890", to_unix(fx.now));
  auto ok = fx.call(http::verb::post, "/api/auth/login", login_body("mfa@example.test", "mfa-pw", code)).res;
  EXPECT_EQ(ok.result_int(), 200);
  EXPECT_FALSE(service_fixture::body(ok).value("accessToken", "").empty());

  auto replay =
      fx.call(http::verb::post, "/api/auth/login", login_body("mfa@example.test", "mfa-pw", code)).res;
  EXPECT_EQ(replay.result_int(), 401) << "a time step is accepted once";
  EXPECT_EQ(service_fixture::body(replay)["code"], "invalid_code");

  auto wrong =
      fx.call(http::verb::post, "/api/auth/login", login_body("mfa@example.test", "mfa-pw", "000000")).res;
  EXPECT_EQ(wrong.result_int(), 401);

  auto recovery =
      fx.call(http::verb::post, "/api/auth/login", login_body("mfa@example.test", "mfa-pw", "bbbb-2222")).res;
  EXPECT_EQ(recovery.result_int(), 200) << "recovery codes ignore case and dashes";
  auto again =
      fx.call(http::verb::post, "/api/auth/login", login_body("mfa@example.test", "mfa-pw", "BBBB2222")).res;
  EXPECT_EQ(again.result_int(), 401) << "a recovery code is single-use";

  auto wrong_password = fx.call(http::verb::post, "/api/auth/login", login_body("mfa@example.test", "x")).res;
  EXPECT_EQ(wrong_password.result_int(), 401) << "the code step is not offered without the password";
}

TEST(Login, FifthFailureWithinAMinuteLocksTheAddressUntilTheWindowPasses) {
  service_fixture fx;
  auto attempt = [&](const std::string& password, const std::string& remote = "10.0.0.1") {
    return fx
        .call(http::verb::post, "/api/auth/login", login_body("super@example.test", password), {}, remote)
        .res.result_int();
  };
  for (int i = 0; i < 5; ++i) {
    fx.now += seconds(5);
    EXPECT_EQ(attempt("wrong"), 401) << i;
  }
  fx.now += seconds(5);
  EXPECT_EQ(attempt("super-pw"), 429) << "even the right password waits";
  EXPECT_EQ(attempt("super-pw", "10.0.0.2"), 200) << "another address is not affected";
  auto too_many = fx.call(http::verb::post, "/api/auth/login", login_body("super@example.test", "x")).res;
  EXPECT_EQ(service_fixture::body(too_many)["message"],
            "Too many attempts. Please wait a minute and try again.");
  fx.now += seconds(34);  // +64 s: the first failure (at +5 s) is still inside the 60 s window
  EXPECT_EQ(attempt("super-pw"), 429);
  fx.now += seconds(1);  // +65 s: it has left
  EXPECT_EQ(attempt("super-pw"), 200);
}

TEST(Login, SuccessForgetsEarlierFailures) {
  service_fixture fx;
  for (int i = 0; i < 4; ++i)
    fx.call(http::verb::post, "/api/auth/login", login_body("super@example.test", "wrong"));
  EXPECT_EQ(fx.call(http::verb::post, "/api/auth/login", login_body("super@example.test", "super-pw"))
                .res.result_int(),
            200);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(fx.call(http::verb::post, "/api/auth/login", login_body("super@example.test", "wrong"))
                  .res.result_int(),
              401);
}

struct cookie_jar {
  std::string token;
  void take(const response& res) {
    auto sc = set_cookie_of(res);
    if (!sc.empty()) token = cookie_token(sc);
  }
  std::vector<std::pair<std::string, std::string>> headers(std::string origin = {}) const {
    std::vector<std::pair<std::string, std::string>> h{{"Cookie", "other=1; vt_refresh=" + token}};
    if (!origin.empty()) h.emplace_back("Origin", origin);
    return h;
  }
};

TEST(Refresh, RotatesTheCookieOnEveryUseAndRefusesAnOldOne) {
  service_fixture fx;
  cookie_jar jar;
  jar.take(fx.call(http::verb::post, "/api/auth/login", login_body("admin@example.test", "admin-pw")).res);
  auto first = jar.token;
  ASSERT_FALSE(first.empty());

  auto r1 = fx.call(http::verb::post, "/api/auth/refresh", {}, jar.headers()).res;
  ASSERT_EQ(r1.result_int(), 200);
  auto claims = verify_access_token(service_fixture::body(r1)["accessToken"].get<std::string>(),
                                    fx.state->settings.jwt_signing_key, fx.now);
  ASSERT_TRUE(claims);
  EXPECT_EQ(claims->sub, "admin");
  jar.take(r1);
  EXPECT_NE(jar.token, first);

  auto r2 = fx.call(http::verb::post, "/api/auth/refresh", {}, jar.headers()).res;
  EXPECT_EQ(r2.result_int(), 200);
  auto current = jar;
  current.take(r2);

  cookie_jar stale{first};
  auto reused = fx.call(http::verb::post, "/api/auth/refresh", {}, stale.headers()).res;
  EXPECT_EQ(reused.result_int(), 401);
  EXPECT_NE(set_cookie_of(reused).find("Max-Age=0"), std::string::npos);
  // Reuse of a rotated cookie means a copy leaked: the current one dies with it.
  EXPECT_EQ(fx.call(http::verb::post, "/api/auth/refresh", {}, current.headers()).res.result_int(), 401);
}

TEST(Refresh, RefusesMissingExpiredRevokedAndForeignOriginCookies) {
  service_fixture fx;
  auto fresh_jar = [&] {
    cookie_jar jar;
    jar.take(fx.call(http::verb::post, "/api/auth/login", login_body("admin@example.test", "admin-pw")).res);
    return jar;
  };
  EXPECT_EQ(fx.call(http::verb::post, "/api/auth/refresh").res.result_int(), 401);
  EXPECT_EQ(
      fx.call(http::verb::post, "/api/auth/refresh", {}, cookie_jar{"made-up"}.headers()).res.result_int(),
      401);

  auto jar = fresh_jar();
  auto logout = fx.call(http::verb::post, "/api/auth/logout", {}, jar.headers()).res;
  EXPECT_EQ(logout.result_int(), 204);
  EXPECT_NE(set_cookie_of(logout).find("Max-Age=0"), std::string::npos);
  EXPECT_EQ(fx.call(http::verb::post, "/api/auth/refresh", {}, jar.headers()).res.result_int(), 401);

  auto aging = fresh_jar();
  fx.now += fx.state->admin_sessions.lifetime();
  EXPECT_EQ(fx.call(http::verb::post, "/api/auth/refresh", {}, aging.headers()).res.result_int(), 401);
  fx.now -= fx.state->admin_sessions.lifetime();

  auto foreign = fresh_jar();
  auto refused =
      fx.call(http::verb::post, "/api/auth/refresh", {}, foreign.headers("https://evil.example")).res;
  EXPECT_EQ(refused.result_int(), 403);
  EXPECT_EQ(refused.find(http::field::access_control_allow_origin), refused.end());
  EXPECT_EQ(fx.call(http::verb::post, "/api/auth/refresh", {}, foreign.headers()).res.result_int(), 200)
      << "the refused call did not spend the cookie";
}

TEST(Refresh, CookieAttributesFollowThePageOrigin) {
  struct ccase {
    std::string origin;
    const char* same_site;
  };
  for (const auto& c : {ccase{"", "SameSite=Lax"}, ccase{own_origin, "SameSite=Lax"},
                        ccase{"varnelteam://localhost", "SameSite=None"}}) {
    SCOPED_TRACE(c.origin);
    service_fixture fx;
    std::vector<std::pair<std::string, std::string>> h;
    if (!c.origin.empty()) h.emplace_back("Origin", c.origin);
    auto res =
        fx.call(http::verb::post, "/api/auth/login", login_body("admin@example.test", "admin-pw"), h).res;
    auto sc = set_cookie_of(res);
    EXPECT_NE(sc.find(c.same_site), std::string::npos) << sc;
    EXPECT_NE(sc.find("HttpOnly"), std::string::npos);
    EXPECT_NE(sc.find("Path=/api/auth"), std::string::npos);
    EXPECT_EQ(sc.find("Secure"), std::string::npos) << "plain HTTP on loopback";
    if (!c.origin.empty()) {
      EXPECT_EQ(res[http::field::access_control_allow_origin], c.origin);
      EXPECT_EQ(res[http::field::access_control_allow_credentials], "true");
    }
    cookie_jar jar;
    jar.take(res);
    auto refreshed = fx.call(http::verb::post, "/api/auth/refresh", {}, jar.headers(c.origin)).res;
    EXPECT_EQ(refreshed.result_int(), 200);
    EXPECT_NE(set_cookie_of(refreshed).find(c.same_site), std::string::npos);
  }
}

TEST(Refresh, TestControlCanRefuseRefreshesAndExpireAllCookies) {
  service_fixture fx;
  cookie_jar jar;
  jar.take(fx.call(http::verb::post, "/api/auth/login", login_body("admin@example.test", "admin-pw")).res);
  EXPECT_EQ(fx.call(http::verb::post, "/__test/refresh/refuse", R"({"on":true})").res.result_int(), 204);
  EXPECT_EQ(fx.call(http::verb::post, "/api/auth/refresh", {}, jar.headers()).res.result_int(), 401);
  fx.call(http::verb::post, "/__test/refresh/refuse", R"({"on":false})");
  auto ok = fx.call(http::verb::post, "/api/auth/refresh", {}, jar.headers()).res;
  EXPECT_EQ(ok.result_int(), 200) << "a refused refresh did not spend the cookie";
  jar.take(ok);
  fx.call(http::verb::post, "/__test/refresh/expire-all");
  EXPECT_EQ(fx.call(http::verb::post, "/api/auth/refresh", {}, jar.headers()).res.result_int(), 401);
}

TEST(SingleSignOn, ListsConnectionsAndRoundTripsThroughTheSignInPage) {
  service_fixture fx;
  auto list = service_fixture::body(fx.get("/api/auth/sso/connections"));
  EXPECT_EQ(list, (json::array({{{"id", "google"}, {"displayName", "Google Workspace"}}})));

  auto start =
      fx.call(http::verb::get, "/api/auth/sso/google/start", {}, {{"Origin", "varnelteam://localhost"}}).res;
  ASSERT_EQ(start.result_int(), 200);
  auto url = service_fixture::body(start)["authorizeUrl"].get<std::string>();
  ASSERT_TRUE(url.starts_with(std::string{own_origin} + "/sso/authorize?state="));
  auto target = url.substr(std::string{own_origin}.size());
  auto state = parse_query(split_request_target(target).query).at("state");

  auto page = fx.get(target);
  EXPECT_EQ(page.result_int(), 200);
  EXPECT_NE(page.body().find("Google Workspace"), std::string::npos);
  EXPECT_NE(page.body().find("super@example.test"), std::string::npos);

  auto post_form = [&](const std::string& form) {
    request req{http::verb::post, "/sso/authorize", 11};
    req.set(http::field::host, "127.0.0.1:5080");
    req.set(http::field::content_type, "application/x-www-form-urlencoded");
    req.body() = form;
    req.prepare_payload();
    return dispatch(fx.ctx, req, "10.0.0.1", fx.now).res;
  };
  auto wrong =
      post_form("state=" + url_encode(state) + "&email=super%40example.test&password=nope&action=signin");
  EXPECT_EQ(wrong.result_int(), 200);
  EXPECT_NE(wrong.body().find("Invalid email or password."), std::string::npos);
  EXPECT_TRUE(set_cookie_of(wrong).empty());

  auto done =
      post_form("state=" + url_encode(state) + "&email=super%40example.test&password=super-pw&action=signin");
  ASSERT_EQ(done.result_int(), 302);
  EXPECT_EQ(done[http::field::location], "varnelteam://localhost/?sso=success");
  auto sc = set_cookie_of(done);
  EXPECT_NE(sc.find("SameSite=None"), std::string::npos);
  cookie_jar jar{cookie_token(sc)};
  EXPECT_EQ(fx.call(http::verb::post, "/api/auth/refresh", {}, jar.headers("varnelteam://localhost"))
                .res.result_int(),
            200);

  auto replayed =
      post_form("state=" + url_encode(state) + "&email=super%40example.test&password=super-pw&action=signin");
  EXPECT_EQ(replayed.result_int(), 400) << "a sign-in request is used once";
}

TEST(SingleSignOn, CancelSendsTheBrowserBackWithAnErrorAndForeignReturnAddressesAreRefused) {
  service_fixture fx;
  auto start_with = [&](const std::string& return_url) {
    return fx.get("/api/auth/sso/google/start?returnUrl=" + url_encode(return_url));
  };
  struct rcase {
    std::string url;
    int status;
  };
  for (const auto& c : {rcase{"https://evil.example/", 400},
                        rcase{"http://127.0.0.1:5080@evil.example/", 400}, rcase{"javascript:alert(1)", 400},
                        rcase{"//evil.example", 400}, rcase{"http://127.0.0.1:5080/?view=employee", 200}}) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(start_with(c.url).result_int(), c.status);
  }
  EXPECT_EQ(fx.get("/api/auth/sso/nope/start").result_int(), 404);

  auto url =
      service_fixture::body(start_with("http://127.0.0.1:5080/?view=x"))["authorizeUrl"].get<std::string>();
  auto state = parse_query(split_request_target(url).query).at("state");
  request req{http::verb::post, "/sso/authorize", 11};
  req.set(http::field::host, "127.0.0.1:5080");
  req.body() = "state=" + url_encode(state) + "&action=cancel";
  req.prepare_payload();
  auto res = dispatch(fx.ctx, req, "10.0.0.1", fx.now).res;
  EXPECT_EQ(res.result_int(), 302);
  EXPECT_EQ(res[http::field::location], "http://127.0.0.1:5080/?view=x&sso=error");
  EXPECT_TRUE(set_cookie_of(res).empty());
  EXPECT_EQ(fx.get("/sso/authorize?state=unknown").result_int(), 400);
}

TEST(SingleSignOn, AReturnAddressWithAControlCharacterIsRefusedAtTheStart) {
  service_fixture fx;
  struct ccase {
    const char* name;
    std::string return_url;  // as it stands in the query
    int status;
  };
  const std::vector<ccase> cases = {
      {"injected cookie line", "http://127.0.0.1:5080/%0D%0ASet-Cookie:%20vt_refresh=stolen", 400},
      {"line feed alone", "http://127.0.0.1:5080/%0ALocation:%20https://evil.example/", 400},
      {"carriage return alone", "http://127.0.0.1:5080/%0D", 400},
      {"NUL", "http://127.0.0.1:5080/%00", 400},
      {"tab", "http://127.0.0.1:5080/%09x", 400},
      {"escape", "http://127.0.0.1:5080/%1B", 400},
      {"DEL", "http://127.0.0.1:5080/%7F", 400},
      {"next line (C1)", "http://127.0.0.1:5080/%C2%85", 400},
      {"last C1 control", "http://127.0.0.1:5080/%C2%9F", 400},
      {"no-break space is no control", "http://127.0.0.1:5080/?view=a%C2%A0b", 200},
      {"letters beyond ASCII", "http://127.0.0.1:5080/?view=%C3%A9t%C3%A9", 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto res = fx.get("/api/auth/sso/google/start?returnUrl=" + c.return_url);
    ASSERT_EQ(res.result_int(), c.status) << res.body();
    if (c.status == 400) {
      EXPECT_EQ(service_fixture::body(res)["message"], "The return address is not allowed.");
      EXPECT_EQ(service_fixture::body(res)["code"], "invalid_return_url");
    }
  }
}

TEST(EmployeeSignIn, AnswersWithTokenAndProfileOrAClearRefusal) {
  service_fixture fx;
  auto ok = fx.call(http::verb::post, "/api/employee/auth/login",
                    R"({"email":"EMP@example.test","password":"emp-pw"})")
                .res;
  ASSERT_EQ(ok.result_int(), 200);
  auto b = service_fixture::body(ok);
  EXPECT_EQ(b["employee"]["displayName"], "Zoë Müller");
  EXPECT_EQ(b["employee"]["mustChangePassword"], false);
  auto token = b["accessToken"].get<std::string>();
  EXPECT_EQ(fx.get("/api/employee/me", token).result_int(), 200);
  EXPECT_EQ(fx.get("/api/administrators/me", token).result_int(), 403)
      << "an employee token opens no console call";
  EXPECT_EQ(fx.get("/api/vms", token).result_int(), 403);

  struct ecase {
    std::string body;
    int status;
  };
  for (const auto& c : {ecase{R"({"email":"emp@example.test","password":"bad"})", 401},
                        ecase{R"({"email":"pending@example.test","password":"pending-pw"})", 403},
                        ecase{R"({"email":"super@example.test","password":"super-pw"})", 401},
                        ecase{R"({"email":"emp@example.test"})", 400}}) {
    SCOPED_TRACE(c.body);
    auto res = fx.call(http::verb::post, "/api/employee/auth/login", c.body).res;
    EXPECT_EQ(res.result_int(), c.status);
    EXPECT_TRUE(service_fixture::body(res)["message"].is_string());
  }
}

TEST(EmployeeSignIn, ResetLinkAnswerIsTheSameForKnownAndUnknownAddresses) {
  service_fixture fx;
  auto known =
      fx.call(http::verb::post, "/api/employee/auth/forgot-password", R"({"email":"emp@example.test"})").res;
  auto unknown =
      fx.call(http::verb::post, "/api/employee/auth/forgot-password", R"({"email":"x@example.test"})").res;
  EXPECT_EQ(known.result_int(), 200);
  EXPECT_EQ(known.body(), unknown.body());
  EXPECT_EQ(service_fixture::body(known)["message"],
            "If that address belongs to an employee account, a reset link is on its way.");
  EXPECT_EQ(
      fx.call(http::verb::post, "/api/employee/auth/forgot-password", R"({"email":7})").res.result_int(),
      400);
}
}  // namespace
}  // namespace vt::demo::testing
