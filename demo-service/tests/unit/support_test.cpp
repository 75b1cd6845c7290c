/*
 * Calls the service's supporting parts directly, with no router: the failure rate limiter,
 * refresh-token rotation in the session store, cookie reading and Set-Cookie building, and the
 * cross-site decision. It also covers settings and command-line parsing with their error reasons,
 * and static console files. Every time-based check uses offsets from the fixed instant `t0`, so no
 * real clock is read. The static-file test builds a directory tree under the system temp directory
 * and removes it before its last check.
 */
#include "app/service_options.hpp"
#include "config/settings.hpp"
#include "http/cookies.hpp"
#include "server/static_files.hpp"
#include "state/rate_limiter.hpp"
#include "state/session_store.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace vt::demo {
namespace {
using namespace std::chrono;
using clock_t_ = system_clock;
// A fixed base instant. Each check adds whole seconds to it.
const clock_t_::time_point t0{seconds{1'800'000'000}};

TEST(RateLimiter, CountsFailuresInARollingWindowPerKey) {
  // At most three failures per key within 60 seconds. Failures at 0, 20 and 40 block "a" at 41,
  // while key "b" stays free.
  rate_limiter rl{3, seconds(60)};
  rl.record_failure("a", t0);
  rl.record_failure("a", t0 + seconds(20));
  EXPECT_FALSE(rl.blocked("a", t0 + seconds(21)));
  rl.record_failure("a", t0 + seconds(40));
  EXPECT_TRUE(rl.blocked("a", t0 + seconds(41)));
  EXPECT_FALSE(rl.blocked("b", t0 + seconds(41)));
  EXPECT_TRUE(rl.blocked("a", t0 + seconds(59)));
  // At 60 the failure from 0 is exactly 60 seconds old and no longer counts, leaving two. A new
  // failure at 61 makes three again (20, 40 and 61).
  EXPECT_FALSE(rl.blocked("a", t0 + seconds(60))) << "the first failure left the window";
  rl.record_failure("a", t0 + seconds(61));
  EXPECT_TRUE(rl.blocked("a", t0 + seconds(62)));
  // Clearing drops every failure recorded for the key at once.
  rl.clear("a");
  EXPECT_FALSE(rl.blocked("a", t0 + seconds(62)));
}

TEST(SessionStore, RotationReuseRevocationAndExpiry) {
  // Each refresh token lives 100 seconds from when it was issued or rotated.
  session_store s{seconds(100)};
  auto t1 = s.issue("adm", t0);
  auto r1 = s.rotate(t1, t0 + seconds(10));
  ASSERT_EQ(r1.outcome, refresh_outcome::ok);
  EXPECT_EQ(r1.account_id, "adm");
  EXPECT_NE(r1.token, t1);
  // Only one token is live after rotating, so the rotated-away `t1` no longer counts.
  EXPECT_EQ(s.live_count(t0 + seconds(10)), 1u);

  // Rotated at 10, so at 105 the new token is 95 seconds old and still valid. `r2`, rotated at
  // 105, is exactly 100 seconds old at 205 and counts as expired.
  auto r2 = s.rotate(r1.token, t0 + seconds(105));
  EXPECT_EQ(r2.outcome, refresh_outcome::ok) << "each rotation starts a new lifetime";
  EXPECT_EQ(s.rotate(r2.token, t0 + seconds(205)).outcome, refresh_outcome::expired);

  auto other = s.issue("adm", t0);
  // Presenting the already rotated `t1` again is detected as reuse. It revokes every token
  // descended from `t1`, including `r2`.
  EXPECT_EQ(s.rotate(t1, t0).outcome, refresh_outcome::reused);
  EXPECT_EQ(s.rotate(r2.token, t0).outcome, refresh_outcome::revoked)
      << "the whole family went with the reuse";
  auto r_other = s.rotate(other, t0);
  EXPECT_EQ(r_other.outcome, refresh_outcome::ok) << "another sign-in of the same account is unaffected";
  s.revoke(r_other.token);
  EXPECT_EQ(s.rotate(r_other.token, t0).outcome, refresh_outcome::revoked);
  // An empty or never-issued token is unknown, not revoked or expired.
  EXPECT_EQ(s.rotate("", t0).outcome, refresh_outcome::unknown);
  EXPECT_EQ(s.rotate("never-issued", t0).outcome, refresh_outcome::unknown);

  auto t3 = s.issue("x", t0);
  // After `expire_all`, even a just-issued token is refused as expired.
  s.expire_all();
  EXPECT_EQ(s.rotate(t3, t0).outcome, refresh_outcome::expired);
}

TEST(Cookies, ReadsOneCookieAmongManyAndBuildsTheHeader) {
  request req;
  // Two Cookie headers are searched. The space after "abc.def" is trimmed, and the name must match
  // whole, so "vt" finds nothing.
  req.insert(http::field::cookie, "a=1; vt_refresh=abc.def ;b=2");
  req.insert(http::field::cookie, "c=3");
  EXPECT_EQ(cookie_value(req, "vt_refresh"), "abc.def");
  EXPECT_EQ(cookie_value(req, "c"), "3");
  EXPECT_EQ(cookie_value(req, "vt"), std::nullopt);
  // The last field chooses SameSite: false gives Lax and true gives None. An empty value with
  // Max-Age 0 builds a removal header.
  EXPECT_EQ(set_cookie_header({"vt_refresh", "v", "/api/auth", seconds(60), false}),
            "vt_refresh=v; Path=/api/auth; Max-Age=60; HttpOnly; SameSite=Lax");
  EXPECT_EQ(set_cookie_header({"vt_refresh", "", "/api/auth", seconds(0), true}),
            "vt_refresh=; Path=/api/auth; Max-Age=0; HttpOnly; SameSite=None");
}

TEST(Cookies, CrossSiteDecision) {
  struct scase {
    std::string origin;
    std::string host;
    bool cross;
  };
  for (const auto& c :
       {scase{"", "127.0.0.1:5080", false}, scase{"http://127.0.0.1:5080", "127.0.0.1:5080", false},
        scase{"http://127.0.0.1:5173", "127.0.0.1:5080", false},
        scase{"http://localhost:5173", "127.0.0.1:5080", true},
        scase{"varnelteam://localhost", "localhost:5080", true},
        scase{"http://LOCALHOST:1", "localhost:5080", false}, scase{"garbage", "x", true}}) {
    SCOPED_TRACE(c.origin + " on " + c.host);
    EXPECT_EQ(is_cross_site(c.origin, c.host), c.cross);
  }
}

TEST(Settings, ParsesAccountsAndRejectsBrokenFilesWithAClearReason) {
  // A minimal valid settings file. Each failing case below edits its own copy of it.
  auto good = nlohmann::json::parse(R"({
    "jwtSigningKey": "0123456789abcdef0123456789abcdef",
    "administrators": [{"id":"a","email":"a@x","displayName":"A","role":"Administrator","password":"p",
                        "tabPermissions":[{"tab":"Logs","level":"None"}]}],
    "employees": [{"id":"e","email":"e@x","displayName":"E","password":"p","vmIndex":2}],
    "ssoConnections": [{"id":"g","displayName":"Google Workspace","accountEmail":"a@x"}]})");
  auto s = parse_settings(good);
  ASSERT_TRUE(s) << s.error();
  EXPECT_EQ(s->administrators[0].tab_permissions[0].second, "None");
  EXPECT_EQ(s->employees[0].vm_index, 2);
  // Without `serviceSettings`, streaming falls back to "Balanced" quality and an empty ICE server
  // list.
  EXPECT_EQ(s->streaming.default_quality, "Balanced") << "the default when the file names none";
  EXPECT_EQ(s->streaming.ice_servers, nlohmann::json::array());
  auto streaming = good;
  // Streaming values are read from dotted keys inside the `serviceSettings` object.
  streaming["serviceSettings"] = {{"Streaming.DefaultQuality", "High"},
                                  {"Streaming.IceServers", {{{"urls", "stun:stun.example.test:3478"}}}}};
  auto t = parse_settings(streaming);
  ASSERT_TRUE(t) << t.error();
  EXPECT_EQ(t->streaming.default_quality, "High");
  EXPECT_EQ(t->streaming.ice_servers[0]["urls"], "stun:stun.example.test:3478");
  struct bcase {
    const char* name;
    std::function<void(nlohmann::json&)> edit;
    const char* reason;
  };
  const std::vector<bcase> cases = {
      {"short key", [](auto& j) { j["jwtSigningKey"] = "short"; }, "at least 32"},
      {"missing key", [](auto& j) { j.erase("jwtSigningKey"); }, "jwtSigningKey"},
      {"admin without password", [](auto& j) { j["administrators"][0].erase("password"); }, "password"},
      {"admin email number", [](auto& j) { j["administrators"][0]["email"] = 1; }, "email"},
      {"tab without level", [](auto& j) { j["administrators"][0]["tabPermissions"][0].erase("level"); },
       "tab permission"},
      {"employees not a list", [](auto& j) { j["employees"] = 1; }, "employees"},
      {"negative vm index", [](auto& j) { j["employees"][0]["vmIndex"] = -1; }, "vmIndex"},
      {"tiny iteration count", [](auto& j) { j["pbkdf2Iterations"] = 1; }, "pbkdf2Iterations"},
      {"service settings not an object", [](auto& j) { j["serviceSettings"] = 1; }, "serviceSettings"},
      {"unknown default quality", [](auto& j) { j["serviceSettings"]["Streaming.DefaultQuality"] = "Ultra"; },
       "Streaming.DefaultQuality"},
      {"ice servers not a list", [](auto& j) { j["serviceSettings"]["Streaming.IceServers"] = "stun:x"; },
       "Streaming.IceServers"},
      {"ice server not an object", [](auto& j) { j["serviceSettings"]["Streaming.IceServers"] = {"stun:x"}; },
       "Streaming.IceServers"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto j = good;
    c.edit(j);
    auto r = parse_settings(j);
    ASSERT_FALSE(r);
    // Each rejection must name its cause, so the error text is checked for the case's substring
    // rather than matched exactly.
    EXPECT_NE(r.error().find(c.reason), std::string::npos) << r.error();
  }
}

TEST(Options, ParsesTheCommandLineAndRejectsBadValues) {
  // Puts a program name in front of the arguments and passes a binary directory that does not
  // exist.
  auto parse = [](std::vector<const char*> args) {
    args.insert(args.begin(), "varnel-demo-service");
    return parse_options(static_cast<int>(args.size()), args.data(), "/nonexistent/bin");
  };
  auto o =
      parse({"--port", "0", "--origins", "http://a:1, varnelteam://localhost/", "--seed=9", "--fleet-size",
             "5000", "--test-control", "--ui-dir", "/tmp/ui", "--access-token-seconds", "5"});
  ASSERT_TRUE(o) << o.error();
  EXPECT_EQ(o->port, 0);
  // Origins are split at commas with the spaces trimmed, and the trailing '/' is dropped from the
  // custom-scheme origin.
  EXPECT_EQ(o->origins, (std::vector<std::string>{"http://a:1", "varnelteam://localhost"}));
  EXPECT_EQ(o->seed, 9u);
  // 5000 is accepted, while 5001 and 0 are refused below.
  EXPECT_EQ(o->fleet_size, 5000u);
  EXPECT_TRUE(o->test_control);
  EXPECT_EQ(o->ui_dir, "/tmp/ui");
  EXPECT_EQ(o->access_token_lifetime, seconds(5));
  auto d = parse({});
  ASSERT_TRUE(d);
  EXPECT_EQ(d->address, "127.0.0.1");
  EXPECT_EQ(d->port, 5080);
  EXPECT_EQ(d->fleet_size, 40u);
  EXPECT_FALSE(d->test_control);
  for (auto bad : std::vector<std::vector<const char*>>{{"--port", "70000"},
                                                        {"--port"},
                                                        {"--fleet-size", "0"},
                                                        {"--fleet-size", "5001"},
                                                        {"--seed", "x"},
                                                        {"--bogus"},
                                                        {"--threads", "0"}})
    EXPECT_FALSE(parse(bad)) << bad[0];
}

TEST(StaticFiles, ServesFilesWithTheirTypeAndFallsBackToTheConsolePage) {
  // The process id keeps parallel runs apart. `secret.txt` is written beside the root, not inside
  // it.
  auto root = std::filesystem::temp_directory_path() / ("vt-ui-" + std::to_string(::getpid()));
  std::filesystem::create_directories(root / "assets");
  std::ofstream(root / "index.html") << "<!doctype html><title>console</title>";
  std::ofstream(root / "assets" / "app.js") << "console.log(1)";
  std::ofstream(root / "assets" / "app.css") << "body{}";
  std::ofstream(root.parent_path() / "secret.txt") << "secret";
  auto get = [&](std::string path) {
    request req{http::verb::get, path, 11};
    return serve_ui(root, req, path);
  };
  struct scase {
    std::string path;
    int status;
    std::string type_prefix;
    std::string body_part;
  };
  // Unknown paths and missing assets get the console page with 200. A plain `..` and a
  // percent-encoded one are answered the same way instead of reaching the file outside the root.
  // An encoded NUL is refused with 400 as JSON.
  for (const auto& c :
       {scase{"/", 200, "text/html", "console"},
        scase{"/assets/app.js", 200, "text/javascript", "console.log"},
        scase{"/assets/app.css", 200, "text/css", "body"}, scase{"/employee", 200, "text/html", "console"},
        scase{"/assets/missing.js", 200, "text/html", "console"},
        scase{"/../secret.txt", 200, "text/html", "console"},
        scase{"/assets/%2e%2e/%2e%2e/secret.txt", 200, "text/html", "console"},
        scase{"/%00", 400, "application/json", "Malformed"}}) {
    SCOPED_TRACE(c.path);
    auto res = get(c.path);
    EXPECT_EQ(res.result_int(), c.status);
    EXPECT_TRUE(std::string{res[http::field::content_type]}.starts_with(c.type_prefix))
        << res[http::field::content_type];
    EXPECT_NE(res.body().find(c.body_part), std::string::npos);
    // No answer may contain the outside file's text.
    EXPECT_EQ(res.body().find("secret"), std::string::npos);
  }
  std::filesystem::remove_all(root);
  std::filesystem::remove(root.parent_path() / "secret.txt");
  // With the tree removed there is no index page, so the root path gets 404.
  EXPECT_EQ(get("/").result_int(), 404) << "no built console: a plain explanation";
}
}  // namespace
}  // namespace vt::demo
