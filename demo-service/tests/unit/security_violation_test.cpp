// Security violations: raising one as an agent would, clearing it, the auto-release
// timer and its refusals, release on time by the store's clock, and who may act.
#include "service_fixture.hpp"

namespace vt::demo::testing {
namespace {
using nlohmann::json;

struct violation_fixture : service_fixture {
  std::string super_token = sign_in("super@example.test", "super-pw");

  response send(http::verb method, const std::string& target, const json& payload = nullptr,
                const std::string& token = {}) {
    std::vector<std::pair<std::string, std::string>> h{
        {"Authorization", "Bearer " + (token.empty() ? super_token : token)}};
    return call(method, target, payload.is_null() ? std::string{} : payload.dump(), h).res;
  }
  std::string raise(std::size_t machine, bool lock) {
    auto res = call(http::verb::post, "/__test/security/violations",
                    json{{"virtualMachineId", state->fleet.at(machine)->id}, {"lock", lock}}.dump())
                   .res;
    EXPECT_EQ(res.result_int(), 200) << res.body();
    return body(res)["id"];
  }
  json find(const std::string& id) {
    for (const auto& v : body(get("/api/security-violations", super_token)))
      if (v["id"] == id) return v;
    return nullptr;
  }
  int timer(const std::string& id, int minutes) {
    return send(http::verb::post, "/api/security-violations/" + id + "/lock-timer", {{"minutes", minutes}})
        .result_int();
  }
  void advance(int minutes) {
    call(http::verb::post, "/__test/security/advance", json{{"minutes", minutes}}.dump());
  }
};

TEST(SecurityViolations, RaisedLockIsListedOutstandingAndClearLiftsIt) {
  violation_fixture fx;
  auto id = fx.raise(0, true);
  auto raised = fx.find(id);
  ASSERT_FALSE(raised.is_null());
  EXPECT_TRUE(raised["lockoutInEffect"].get<bool>());
  EXPECT_TRUE(raised["clearedUtc"].is_null());

  EXPECT_EQ(fx.send(http::verb::post, "/api/security-violations/" + id + "/clear").result_int(), 200);
  auto cleared = fx.find(id);
  EXPECT_FALSE(cleared["lockoutInEffect"].get<bool>());
  EXPECT_TRUE(cleared["clearedUtc"].is_string());
  for (const auto& v :
       service_fixture::body(fx.get("/api/security-violations?cleared=false", fx.super_token)))
    EXPECT_NE(v["id"], id);
  EXPECT_EQ(fx.send(http::verb::post, "/api/security-violations/no-such/clear").result_int(), 404);
}

TEST(SecurityViolations, TimerReleasesTheLockWhenItsTimeComesAndNotBefore) {
  for (int minutes : {15, 60, 240, 1440}) {
    SCOPED_TRACE(minutes);
    violation_fixture fx;
    auto id = fx.raise(1, true);
    ASSERT_EQ(fx.timer(id, minutes), 200);
    EXPECT_TRUE(fx.find(id)["autoClearUtc"].is_string());
    fx.advance(minutes - 1);
    EXPECT_TRUE(fx.find(id)["lockoutInEffect"].get<bool>()) << "a minute early";
    fx.advance(1);
    auto released = fx.find(id);
    EXPECT_FALSE(released["lockoutInEffect"].get<bool>());
    EXPECT_TRUE(released["clearedUtc"].is_string());
  }
}

TEST(SecurityViolations, TimerRefusals) {
  violation_fixture fx;
  auto locked = fx.raise(2, true);
  auto unlocked = fx.raise(3, false);
  ASSERT_EQ(fx.timer(locked, 60), 200);
  struct refusal {
    const char* what;
    std::string id;
    int minutes;
    int status;
  };
  const refusal cases[] = {
      {"already timed", locked, 15, 409},
      {"not locked", unlocked, 60, 409},
      {"a length not offered", fx.raise(4, true), 30, 400},
      {"unknown violation", "no-such", 60, 404},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(fx.timer(c.id, c.minutes), c.status);
  }
  auto cleared = fx.raise(5, true);
  ASSERT_EQ(fx.send(http::verb::post, "/api/security-violations/" + cleared + "/clear").result_int(), 200);
  EXPECT_EQ(fx.timer(cleared, 60), 409) << "cleared";
}

TEST(SecurityViolations, OnlyTheSecurityTabMayReleaseOrTime) {
  violation_fixture fx;
  auto admin = fx.sign_in("admin@example.test", "admin-pw");
  auto id = fx.raise(0, true);
  EXPECT_EQ(
      fx.send(http::verb::post, "/api/security-violations/" + id + "/clear", nullptr, admin).result_int(),
      403);
  EXPECT_EQ(
      fx.send(http::verb::post, "/api/security-violations/" + id + "/lock-timer", {{"minutes", 60}}, admin)
          .result_int(),
      403);
  EXPECT_TRUE(fx.find(id)["lockoutInEffect"].get<bool>());
}
}  // namespace
}  // namespace vt::demo::testing
