// Security violations: raising one as an agent would, clearing it, the auto-release
// timer and its refusals, release on time by the store's clock, and who may act.
#include "service_fixture.hpp"

namespace vt::demo::testing {
namespace {
using nlohmann::json;

struct violation_fixture : service_fixture {
  std::string super_token = sign_in("super@example.test", "super-pw");

  // Builds a request carrying a bearer token, using the signed-in super administrator's token
  // whenever `token` is empty. A null payload sends no body at all, so `call` also sets no JSON
  // content type. Only the response is returned; the rest of the dispatch result is dropped.
  response send(http::verb method, const std::string& target, const json& payload = nullptr,
                const std::string& token = {}) {
    std::vector<std::pair<std::string, std::string>> h{
        {"Authorization", "Bearer " + (token.empty() ? super_token : token)}};
    return call(method, target, payload.is_null() ? std::string{} : payload.dump(), h).res;
  }
  // Raises a violation through the test-control route with no Authorization header, so it only
  // works while the fixture keeps `test_control` on, which is the default. `machine` is an index
  // into the seeded fleet, not a machine id.
  std::string raise(std::size_t machine, bool lock) {
    auto res = call(http::verb::post, "/__test/security/violations",
                    json{{"virtualMachineId", state->fleet.at(machine)->id}, {"lock", lock}}.dump())
                   .res;
    // EXPECT rather than ASSERT: a failed raise is reported, and the test still goes on to read
    // `id` from the error body.
    EXPECT_EQ(res.result_int(), 200) << res.body();
    return body(res)["id"];
  }
  // Scans the unfiltered list, which still holds cleared violations. It returns a JSON null when
  // the id is absent, so callers can test `is_null()` before reading fields.
  json find(const std::string& id) {
    for (const auto& v : body(get("/api/security-violations", super_token)))
      if (v["id"] == id) return v;
    return nullptr;
  }
  // Returns only the status code. The request body is `{"minutes": n}`, sent under the super
  // administrator's token.
  int timer(const std::string& id, int minutes) {
    return send(http::verb::post, "/api/security-violations/" + id + "/lock-timer", {{"minutes", minutes}})
        .result_int();
  }
  // Moves the store's clock through test control, not the fixture's `now`. Timers are judged by
  // that clock. The response is ignored.
  void advance(int minutes) {
    call(http::verb::post, "/__test/security/advance", json{{"minutes", minutes}}.dump());
  }
  // The machine's own monitoring policy with these two switches, saved as an administrator would.
  void set_switches(std::size_t machine, bool lockout, bool maintenance) {
    // The effective policy is read first so the saved toggles keep every other switch as loaded.
    // Its `version` is copied across so the PUT is made against the current version.
    auto id = state->fleet.at(machine)->id;
    auto loaded = body(get("/api/monitoring-policies/vm/" + id + "/effective", super_token));
    auto toggles = loaded["toggles"];
    toggles["violationLockout"] = lockout;
    toggles["maintenanceMode"] = maintenance;
    toggles["version"] = loaded["version"];
    ASSERT_EQ(send(http::verb::put, "/api/monitoring-policies/vm/" + id, toggles).result_int(), 200);
  }
  // Only the first 50 events of that type are returned, so a check that needs more would miss
  // later entries.
  json audit_of(const std::string& event_type) {
    return body(get("/api/audit-events?pageSize=50&eventType=" + event_type, super_token))["items"];
  }
};

// Walks a violation from raised to cleared. A raised lock is outstanding, with `lockoutInEffect`
// true and `clearedUtc` null. Clearing it flips both, and it drops out of the `cleared=false` list
// while the unfiltered list keeps it. An unknown id gives 404.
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
  // A fresh fixture per length keeps one run's clock and timers from reaching the next. These are
  // lengths the timer accepts; 30 is refused in the next test.
  for (int minutes : {15, 60, 240, 1440}) {
    SCOPED_TRACE(minutes);
    violation_fixture fx;
    auto id = fx.raise(1, true);
    ASSERT_EQ(fx.timer(id, minutes), 200);
    EXPECT_TRUE(fx.find(id)["autoClearUtc"].is_string());
    // For 15 minutes, the store is moved 14 minutes and the lock must still hold. One more minute
    // reaches exactly 15 and must release it, so release happens at the set time and not earlier.
    fx.advance(minutes - 1);
    EXPECT_TRUE(fx.find(id)["lockoutInEffect"].get<bool>()) << "a minute early";
    fx.advance(1);
    auto released = fx.find(id);
    EXPECT_FALSE(released["lockoutInEffect"].get<bool>());
    // A timed release is recorded like a clear, with a `clearedUtc` time.
    EXPECT_TRUE(released["clearedUtc"].is_string());
  }
}

TEST(SecurityViolations, TimerRefusals) {
  violation_fixture fx;
  auto locked = fx.raise(2, true);
  auto unlocked = fx.raise(3, false);
  // The timer set here is what makes the first case an "already timed" refusal.
  ASSERT_EQ(fx.timer(locked, 60), 200);
  struct refusal {
    const char* what;
    std::string id;
    int minutes;
    int status;
  };
  // `fx.raise(4, true)` runs while the array is built, so each case has its own machine. A refused
  // 30-minute length is tested on a lock that has no timer yet.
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
  // A cleared violation refuses a timer with 409, the same as an unlocked one.
  EXPECT_EQ(fx.timer(cleared, 60), 409) << "cleared";
}

// Each case saves machine 1's policy switches before raising. The report asks for a lock, but a
// lock only takes effect with lockout on and maintenance off.
TEST(SecurityViolations, NoLockIsRaisedWhileLockoutIsOffOrMaintenanceIsOn) {
  struct switch_case {
    const char* what;
    bool lockout, maintenance, locks;
  };
  const switch_case cases[] = {
      {"lockout on", true, false, true},
      {"lockout off", false, false, false},
      {"maintenance on", true, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    violation_fixture fx;
    // A fresh fixture per case, so an earlier case's saved switches never carry over.
    fx.set_switches(1, c.lockout, c.maintenance);
    auto id = fx.raise(1, true);
    EXPECT_EQ(fx.find(id)["lockoutInEffect"], c.locks);
    // A timer is only accepted where a lock took effect; otherwise it is refused as "not locked".
    EXPECT_EQ(fx.timer(id, 60), c.locks ? 200 : 409);
    // Switching back does not lock what was reported while no lock could be raised.
    fx.set_switches(1, true, false);
    EXPECT_EQ(fx.find(id)["lockoutInEffect"], c.locks);
  }
}

// Checks the audit trail left by a report, a timer and a clear, and that a refused timer adds
// nothing.
TEST(SecurityViolations, ReportsClearsAndTimersLeaveAuditEvents) {
  violation_fixture fx;
  auto timed = fx.raise(2, true);
  auto cleared = fx.raise(3, true);
  ASSERT_EQ(fx.timer(timed, 240), 200);
  ASSERT_EQ(fx.send(http::verb::post, "/api/security-violations/" + cleared + "/clear").result_int(), 200);
  // An event matches when it names the machine and its metadata starts with `violation=<id>`. The
  // fragment must also appear somewhere, and an empty fragment always matches because `find("")`
  // returns 0.
  auto has = [](const json& items, const std::string& id, const std::string& vm,
                const std::string& fragment) {
    for (const auto& e : items)
      if (e["vmId"] == vm && e["metadata"].get<std::string>().find("violation=" + id) == 0 &&
          e["metadata"].get<std::string>().find(fragment) != std::string::npos)
        return true;
    return false;
  };
  auto vm = [&](std::size_t i) { return fx.state->fleet.at(i)->id; };
  EXPECT_TRUE(has(fx.audit_of("SecurityViolationReported"), timed, vm(2), "lock=on"));
  EXPECT_TRUE(has(fx.audit_of("SecurityLockTimerSet"), timed, vm(2), "minutes=240"));
  EXPECT_TRUE(has(fx.audit_of("SecurityViolationCleared"), cleared, vm(3), ""));
  // Setting a timer must not leave a clear event for that violation.
  EXPECT_FALSE(has(fx.audit_of("SecurityViolationCleared"), timed, vm(2), "")) << "a timer is no clear";
  // A refused change leaves nothing behind.
  auto before = fx.audit_of("SecurityLockTimerSet").size();
  // The violation already has a timer, so this second one is refused and must add no
  // `SecurityLockTimerSet` event.
  EXPECT_EQ(fx.timer(timed, 15), 409);
  EXPECT_EQ(fx.audit_of("SecurityLockTimerSet").size(), before);
}

TEST(SecurityViolations, SeededLocksCarryTheMachinesNearestScreenshot) {
  violation_fixture fx;
  // True when no locked violation in the listing names a screenshot. This is checked before any
  // screenshot feed is installed.
  auto none = [&] {
    for (const auto& v : service_fixture::body(fx.get("/api/security-violations", fx.super_token)))
      if (v["lockoutInEffect"] == true && !v["screenshotRef"].is_null()) return false;
    return true;
  };
  EXPECT_TRUE(none()) << "no archive, no screenshot to name";
  // Installs a feed that returns two shots per machine, one 100 hours old and one taken now. The
  // listing is read again afterwards, so the test expects references to be filled in at listing
  // time.
  fx.state->activity_feeds.screenshots = [](const std::string& vm_id) {
    auto now = std::chrono::system_clock::now();
    return std::vector<std::pair<std::chrono::system_clock::time_point, std::string>>{
        {now - std::chrono::hours(100), "old-" + vm_id}, {now, "shot-" + vm_id}};
  };
  int locks = 0;
  for (const auto& v : service_fixture::body(fx.get("/api/security-violations", fx.super_token))) {
    if (v["lockoutInEffect"] != true) continue;
    ++locks;
    // Every locked violation must carry the shot taken now, prefixed `shot-`, never the `old-`
    // one.
    EXPECT_EQ(v["screenshotRef"], "shot-" + v["virtualMachineId"].get<std::string>());
  }
  // Without at least one seeded lock, the loop above would check nothing.
  EXPECT_GT(locks, 0);
}

TEST(SecurityViolations, OnlyTheSecurityTabMayReleaseOrTime) {
  violation_fixture fx;
  // The `admin` account's Security tab is set to None in `test_settings`, which is why both
  // actions below are refused.
  auto admin = fx.sign_in("admin@example.test", "admin-pw");
  auto id = fx.raise(0, true);
  EXPECT_EQ(
      fx.send(http::verb::post, "/api/security-violations/" + id + "/clear", nullptr, admin).result_int(),
      403);
  EXPECT_EQ(
      fx.send(http::verb::post, "/api/security-violations/" + id + "/lock-timer", {{"minutes", 60}}, admin)
          .result_int(),
      403);
  // The refused clear must leave the lock in effect.
  EXPECT_TRUE(fx.find(id)["lockoutInEffect"].get<bool>());
}
}  // namespace
}  // namespace vt::demo::testing
