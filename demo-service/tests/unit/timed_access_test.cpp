// Time limits: the US Eastern day a daily allowance runs for, the rules' checks,
// versions, overrides and access, and what each machine has used, through the
// whole dispatch path with the fixture's clock.
#include "service_fixture.hpp"
#include "state/eastern_day.hpp"
#include "state/utc_text.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace vt::demo::testing {
namespace {
using namespace std::chrono;
using json = nlohmann::json;

// A time that fails to parse records a failure and yields the clock's epoch, so the test goes on
// to report the mismatches that follow.
system_clock::time_point at(const char* utc) {
  auto t = parse_utc(utc);
  EXPECT_TRUE(t) << utc;
  return t.value_or(system_clock::time_point{});
}

TEST(EasternDay, a_daily_period_runs_from_midnight_to_midnight_eastern_across_both_clock_changes) {
  // Eastern midnight is 05:00Z in winter (UTC-5) and 04:00Z in summer (UTC-4). In 2026
  // the clocks go forward on 8 March and back on 1 November, so those days last 23 and 25 hours.
  struct row {
    const char* instant;
    const char* start;
    const char* end;
    int hours;
  };
  const row rows[] = {
      // the day before the March change, its last second and the first of the next day
      {"2026-03-07T05:00:01Z", "2026-03-07T05:00:00Z", "2026-03-08T05:00:00Z", 24},
      {"2026-03-08T04:59:59Z", "2026-03-07T05:00:00Z", "2026-03-08T05:00:00Z", 24},
      // the day of the change: begins in winter time, ends in summer time
      {"2026-03-08T05:00:00Z", "2026-03-08T05:00:00Z", "2026-03-09T04:00:00Z", 23},
      {"2026-03-08T05:00:01Z", "2026-03-08T05:00:00Z", "2026-03-09T04:00:00Z", 23},
      {"2026-03-08T07:30:00Z", "2026-03-08T05:00:00Z", "2026-03-09T04:00:00Z", 23},  // 03:30 EDT
      {"2026-03-09T03:59:59Z", "2026-03-08T05:00:00Z", "2026-03-09T04:00:00Z", 23},
      // the day after
      {"2026-03-09T04:00:00Z", "2026-03-09T04:00:00Z", "2026-03-10T04:00:00Z", 24},
      {"2026-03-09T04:00:01Z", "2026-03-09T04:00:00Z", "2026-03-10T04:00:00Z", 24},
      // the day before the November change
      {"2026-10-31T04:00:01Z", "2026-10-31T04:00:00Z", "2026-11-01T04:00:00Z", 24},
      {"2026-11-01T03:59:59Z", "2026-10-31T04:00:00Z", "2026-11-01T04:00:00Z", 24},
      // the day of the change: 01:30 happens twice, both inside the same day
      {"2026-11-01T04:00:00Z", "2026-11-01T04:00:00Z", "2026-11-02T05:00:00Z", 25},
      {"2026-11-01T05:30:00Z", "2026-11-01T04:00:00Z", "2026-11-02T05:00:00Z", 25},  // 01:30 EDT
      {"2026-11-01T06:30:00Z", "2026-11-01T04:00:00Z", "2026-11-02T05:00:00Z", 25},  // 01:30 EST
      {"2026-11-02T04:59:59Z", "2026-11-01T04:00:00Z", "2026-11-02T05:00:00Z", 25},
      // the day after
      {"2026-11-02T05:00:00Z", "2026-11-02T05:00:00Z", "2026-11-03T05:00:00Z", 24},
      {"2026-11-02T05:00:01Z", "2026-11-02T05:00:00Z", "2026-11-03T05:00:00Z", 24},
  };
  for (const auto& r : rows) {
    auto day = eastern_day_of(at(r.instant));
    // Compared as formatted text so a failure prints readable instants. `hours` checks the length,
    // which is a whole number of hours in every row.
    EXPECT_EQ(format_utc(day.start), format_utc(at(r.start))) << r.instant;
    EXPECT_EQ(format_utc(day.end), format_utc(at(r.end))) << r.instant;
    EXPECT_EQ(duration_cast<hours>(day.end - day.start).count(), r.hours) << r.instant;
  }
}

// Also derives from `::testing::Test` so it can serve `TEST_F`. Each test gets a fresh service
// whose clock starts on the 25-hour day.
struct limits_fixture : service_fixture, ::testing::Test {
  std::string super, admin, monitor, super_read_only;
  std::string online, other_online, offline;

  // Copies the first seeded account, the super administrator, and changes only its id, email and
  // tabs. It keeps the role and password, which is why it signs in with "super-pw".
  static service_settings settings() {
    auto s = test_settings();
    // A super administrator whose Policies and Virtual Machines tabs are read-only.
    auto ro = s.administrators.front();
    ro.id = "super-ro";
    ro.email = "super-ro@example.test";
    ro.tab_permissions = {{"Policies", "ReadOnly"}, {"VirtualMachines", "ReadOnly"}};
    s.administrators.push_back(ro);
    return s;
  }

  limits_fixture() : service_fixture(40, true, settings()) {
    // Set before `reset` and before signing in, so usage periods and tokens both start at this
    // instant rather than at the base fixture's time.
    now = at("2026-11-01T20:00:00Z");  // the afternoon of the day the clocks went back
    state->timed_access.reset(state->fleet.snapshot(), now);
    super = sign_in("super@example.test", "super-pw");
    admin = sign_in("admin@example.test", "admin-pw");
    monitor = sign_in("monitor@example.test", "monitor-pw");
    super_read_only = sign_in("super-ro@example.test", "super-pw");
    // Machines without seeded limits of their own (the seed gives the first three some).
    for (const auto& vm : state->fleet.snapshot()) {
      if (vm.id == state->fleet.at(0)->id || vm.id == state->fleet.at(1)->id ||
          vm.id == state->fleet.at(2)->id)
        continue;
      if (vm.status == "Online" && online.empty())
        online = vm.id;
      else if (vm.status == "Online" && other_online.empty())
        other_online = vm.id;
      else if (vm.status == "Offline" && offline.empty())
        offline = vm.id;
    }
    EXPECT_FALSE(online.empty() || other_online.empty() || offline.empty());
  }

  // Moves the service's clock; the access tokens last minutes, so the super administrator signs in again.
  void clock_at(system_clock::time_point t) {
    now = t;
    // Only this token is renewed, so tests that move the clock use only `super` afterwards.
    super = sign_in("super@example.test", "super-pw");
  }
  response send(http::verb method, const std::string& target, const json& body, const std::string& token) {
    // Always sends an Authorization header, even for an empty token. A null body sends no body.
    return call(method, target, body.is_null() ? std::string{} : body.dump(),
                {{"Authorization", "Bearer " + token}})
        .res;
  }
  // A null `vm` makes the limit apply to every machine. `minutes` is JSON so tests can pass
  // fractions or text. The padded label checks trimming.
  static json rule_body(json vm, const char* repeat, json minutes, const char* target = "www.youtube.com") {
    return {{"enabled", true},       {"virtualMachineId", vm},      {"kind", "Website"}, {"target", target},
            {"label", "  YouTube "}, {"allowanceMinutes", minutes}, {"repeat", repeat}};
  }
  json create(const json& b, const std::string& token = {}) {
    // Expects 201 and uses the super administrator unless another token is given.
    auto res = send(http::verb::post, "/api/timed-access/rules", b, token.empty() ? super : token);
    EXPECT_EQ(res.result_int(), 201) << res.body();
    return body(res);
  }
  json statuses(const std::string& vm) {
    auto res = get("/api/vms/" + vm + "/timed-access", super);
    EXPECT_EQ(res.result_int(), 200) << res.body();
    return body(res);
  }
  json status_of(const std::string& vm, const std::string& rule_id) {
    for (const auto& s : statuses(vm))
      if (s["rule"]["id"] == rule_id) return s;
    // A missing status fails the test but returns an empty object, so the caller's checks fail
    // instead of crashing.
    ADD_FAILURE() << "no status of " << rule_id << " on " << vm;
    return json::object();
  }
  void set_used(const std::string& vm, const std::string& rule_id, std::int64_t seconds) {
    // Sets a machine's usage directly through test control, bypassing any clock movement.
    auto res = call(http::verb::post, "/__test/timed-access/" + vm + "/" + rule_id + "/used",
                    json{{"secondsUsed", seconds}}.dump())
                   .res;
    ASSERT_EQ(res.result_int(), 204) << res.body();
  }
  int add_time(const std::string& vm, const std::string& rule_id, json minutes,
               const std::string& token = {}) {
    return send(http::verb::post, "/api/vms/" + vm + "/timed-access/" + rule_id + "/add-time",
                {{"minutes", minutes}}, token.empty() ? super : token)
        .result_int();
  }
  std::size_t audit_count(const std::string& type) {
    audit_filter f;
    f.event_type = type;
    f.page_size = 200;
    // Reads the audit log in the state directly. `total_count` counts every match, not only one
    // page.
    return state->audit.query(f).total_count;
  }
};

TEST_F(limits_fixture, the_allowance_is_checked_against_its_repeat_and_every_member_is_checked) {
  struct row {
    const char* what;
    json body;
    int status;
  };
  // Daily allowances run from 1 to 1440 minutes. One-time allowances run up to 43200, which is 30
  // times the daily maximum. Zero, negative, fractional and text minutes are refused, as are a
  // blank target and an unknown repeat. An unknown machine gives 404.
  const row rows[] = {
      {"1 daily", rule_body(nullptr, "Daily", 1), 201},
      {"1440 daily", rule_body(nullptr, "Daily", 1440), 201},
      {"1441 daily", rule_body(nullptr, "Daily", 1441), 400},
      {"0 daily", rule_body(nullptr, "Daily", 0), 400},
      {"1441 once", rule_body(nullptr, "Once", 1441), 201},
      {"43200 once", rule_body(nullptr, "Once", 43200), 201},
      {"43201 once", rule_body(nullptr, "Once", 43201), 400},
      {"0 once", rule_body(nullptr, "Once", 0), 400},
      {"fraction", rule_body(nullptr, "Daily", 1.5), 400},
      {"minutes as text", rule_body(nullptr, "Daily", "10"), 400},
      {"negative", rule_body(nullptr, "Once", -5), 400},
      {"blank target", rule_body(nullptr, "Daily", 10, "   "), 400},
      {"weekly", rule_body(nullptr, "Weekly", 10), 400},
      {"unknown machine", rule_body("no-such-machine", "Daily", 10), 404},
  };
  for (const auto& r : rows) {
    auto res = send(http::verb::post, "/api/timed-access/rules", r.body, super);
    EXPECT_EQ(res.result_int(), r.status) << r.what << ": " << res.body();
    // A 400 must also explain itself in `message`.
    if (r.status == 400) {
      EXPECT_FALSE(body(res).value("message", "").empty()) << r.what;
    }
  }
  // Kinds are matched exactly: "app" is refused here, while "App" is accepted in a later test.
  for (const char* kind : {"Web", "", "app"}) {
    auto b = rule_body(nullptr, "Daily", 10);
    b["kind"] = kind;
    EXPECT_EQ(send(http::verb::post, "/api/timed-access/rules", b, super).result_int(), 400) << kind;
  }
  auto missing = rule_body(nullptr, "Daily", 10);
  missing.erase("allowanceMinutes");
  EXPECT_EQ(send(http::verb::post, "/api/timed-access/rules", missing, super).result_int(), 400);

  auto made = create(rule_body(online, "Daily", 30, "  www.YouTube.com "));
  // The target is trimmed but keeps its case, the label is trimmed, and a new limit starts at
  // version 1.
  EXPECT_EQ(made["target"], "www.YouTube.com");
  EXPECT_EQ(made["label"], "YouTube");
  EXPECT_EQ(made["version"], 1);
  EXPECT_EQ(made["virtualMachineId"], online);
  auto unlabelled = rule_body(nullptr, "Once", 30, "steam");
  unlabelled["label"] = "  ";
  // A label of only spaces is saved as null.
  EXPECT_TRUE(create(unlabelled)["label"].is_null());
}

TEST_F(limits_fixture, a_change_on_an_outdated_version_is_refused_and_saving_turns_a_rule_on) {
  auto made = create(rule_body(online, "Daily", 30));
  const std::string path = "/api/timed-access/rules/" + made["id"].get<std::string>();
  auto off = rule_body(online, "Daily", 45);
  off["enabled"] = false;
  off["version"] = 1;
  // The administrator may change this limit because it belongs to one machine. Saving bumps the
  // version from 1 to 2.
  auto first = send(http::verb::put, path, off, admin);
  ASSERT_EQ(first.result_int(), 200) << first.body();
  EXPECT_EQ(body(first)["version"], 2);
  EXPECT_EQ(body(first)["enabled"], false);
  EXPECT_EQ(body(first)["allowanceMinutes"], 45);

  auto stale = rule_body(online, "Daily", 60);
  stale["version"] = 1;
  // Version 1 is now outdated, so the change is refused with the exact message the console shows.
  auto refused = send(http::verb::put, path, stale, super);
  EXPECT_EQ(refused.result_int(), 409);
  EXPECT_EQ(body(refused)["message"],
            "This time limit was changed by someone else. Reload it and try again.");

  stale["version"] = 2;
  // Saved against the current version 2 with `enabled` true, the limit is on again at version 3.
  auto on = send(http::verb::put, path, stale, super);
  ASSERT_EQ(on.result_int(), 200) << on.body();
  EXPECT_EQ(body(on)["enabled"], true);
  EXPECT_EQ(body(on)["version"], 3);

  struct row {
    const char* what;
    std::string target;
    json body;
    int status;
  };
  auto without_version = rule_body(online, "Daily", 60);
  auto moved = rule_body(other_online, "Daily", 60);
  moved["version"] = 3;
  auto too_long = rule_body(online, "Daily", 1441);
  too_long["version"] = 3;
  // A missing version, moving the limit to another machine, and a daily allowance past 1440 are
  // refused. An unknown rule gives 404 even with a version.
  const row rows[] = {
      {"no version", path, without_version, 400},
      {"another machine", path, moved, 400},
      {"past a day", path, too_long, 400},
      {"unknown rule", "/api/timed-access/rules/nope", stale, 404},
  };
  for (const auto& r : rows)
    EXPECT_EQ(send(http::verb::put, r.target, r.body, super).result_int(), r.status) << r.what;
  // Only the two saved changes leave update events; none of the refusals do.
  EXPECT_EQ(audit_count("TimedAccessRuleUpdated"), 2u);
}

TEST_F(limits_fixture, every_change_is_held_to_the_role_and_tab_of_the_limit_it_touches) {
  struct row {
    const char* who;
    std::string token;
    bool every_machine;
    int status;
  };
  // A limit for every machine needs an unrestricted super administrator. A limit for one machine
  // also admits administrators. A monitor, or read-only Policies or Virtual Machines tabs, always
  // get 403.
  const row rows[] = {
      {"super, every machine", super, true, 201},
      {"super, one machine", super, false, 201},
      {"administrator, every machine", admin, true, 403},
      {"administrator, one machine", admin, false, 201},
      {"monitor, one machine", monitor, false, 403},
      {"read-only tabs, every machine", super_read_only, true, 403},
      {"read-only tabs, one machine", super_read_only, false, 403},
  };
  for (const auto& r : rows) {
    auto b = rule_body(r.every_machine ? json(nullptr) : json(online), "Once", 30);
    EXPECT_EQ(send(http::verb::post, "/api/timed-access/rules", b, r.token).result_int(), r.status) << r.who;
  }
  // The same holds for changing, restarting and removing an existing limit.
  auto global = create(rule_body(nullptr, "Once", 30, "steam"));
  auto own = create(rule_body(online, "Once", 30, "spotify"));
  for (const auto& r : rows) {
    // Each caller is tried against the limit whose scope matches its row.
    const auto& rule = r.every_machine ? global : own;
    auto path = "/api/timed-access/rules/" + rule["id"].get<std::string>();
    auto b = rule_body(rule["virtualMachineId"], "Once", 30, "steam");
    // Version 99 never matches, so an admitted caller gets 409 and nothing changes. A caller who
    // is not admitted must get 403 first.
    b["version"] = 99;  // admitted callers get the version conflict, not a change
    int put = send(http::verb::put, path, b, r.token).result_int();
    EXPECT_EQ(put, r.status == 201 ? 409 : 403) << r.who;
    if (r.status == 403) {
      EXPECT_EQ(send(http::verb::post, path + "/restart", nullptr, r.token).result_int(), 403) << r.who;
      EXPECT_EQ(send(http::verb::delete_, path, nullptr, r.token).result_int(), 403) << r.who;
    }
  }
  EXPECT_EQ(add_time(online, global["id"], 15, monitor), 403);
  EXPECT_EQ(add_time(online, global["id"], 15, super_read_only), 403);
  // Adding time is allowed to an administrator even on a limit for every machine.
  EXPECT_EQ(add_time(online, global["id"], 15, admin), 204);
}

TEST_F(limits_fixture, a_machines_own_limit_replaces_the_one_for_every_machine_on_that_machine_only) {
  auto global = create(rule_body(nullptr, "Daily", 60, "www.example.com"));
  // Same kind, with a target that differs only in case, so this machine's limit replaces the one
  // for every machine on it.
  auto own = create(rule_body(online, "Daily", 90, "WWW.EXAMPLE.COM"), admin);
  auto other_kind = rule_body(online, "Daily", 20, "www.example.com");
  other_kind["kind"] = "App";
  // A different kind with the same target replaces nothing and is listed alongside.
  auto app = create(other_kind);
  auto ids = [&](const std::string& vm) {
    std::vector<std::string> out;
    for (const auto& s : statuses(vm)) out.push_back(s["rule"]["id"]);
    return out;
  };
  auto on_online = ids(online);
  EXPECT_NE(std::ranges::find(on_online, own["id"].get<std::string>()), on_online.end());
  EXPECT_NE(std::ranges::find(on_online, app["id"].get<std::string>()), on_online.end());
  EXPECT_EQ(std::ranges::find(on_online, global["id"].get<std::string>()), on_online.end());
  auto on_other = ids(other_online);
  EXPECT_NE(std::ranges::find(on_other, global["id"].get<std::string>()), on_other.end());
  EXPECT_EQ(std::ranges::find(on_other, own["id"].get<std::string>()), on_other.end());
  // The replaced limit cannot be given more time there; the machine's own can.
  EXPECT_EQ(add_time(online, global["id"], 15), 404);
  EXPECT_EQ(add_time(online, own["id"], 15), 204);
  // Removing the own limit brings the one for every machine back.
  EXPECT_EQ(
      send(http::verb::delete_, "/api/timed-access/rules/" + own["id"].get<std::string>(), nullptr, super)
          .result_int(),
      204);
  on_online = ids(online);
  EXPECT_NE(std::ranges::find(on_online, global["id"].get<std::string>()), on_online.end());
  // Only the one removal is counted.
  EXPECT_EQ(audit_count("TimedAccessRuleDeleted"), 1u);
}

TEST_F(limits_fixture, added_time_holds_for_the_machines_current_period_only) {
  auto rule = create(rule_body(nullptr, "Daily", 30));
  std::string id = rule["id"];
  set_used(online, id, 30 * 60);
  set_used(other_online, id, 30 * 60);
  auto used_up = status_of(online, id);
  EXPECT_TRUE(used_up["exhausted"]);
  EXPECT_EQ(used_up["remainingSeconds"], 0);
  // The clock is 20:00Z on 1 November, so the period ends at the next Eastern midnight: 05:00Z on
  // the 2nd, at the end of that 25-hour day.
  EXPECT_EQ(used_up["periodEndsUtc"], "2026-11-02T05:00:00.000Z");

  struct row {
    json minutes;
    int status;
  };
  // Of these, only 15 is accepted; 60 is also accepted below. The text "15" is refused like any
  // non-number.
  for (const auto& r : {row{0, 400}, row{10, 400}, row{45, 400}, row{90, 400}, row{"15", 400}, row{15, 204}})
    EXPECT_EQ(add_time(online, id, r.minutes), r.status) << r.minutes;
  auto given = status_of(online, id);
  EXPECT_FALSE(given["exhausted"]);
  EXPECT_EQ(given["allowanceSeconds"], 45 * 60);
  EXPECT_EQ(given["secondsUsed"], 30 * 60);
  // After adding 15, the allowance is 30 plus 15, giving 45 minutes. With 30 used, 15 remain.
  // Adding 60 more makes 105 minutes, so 75 remain.
  EXPECT_EQ(given["remainingSeconds"], 15 * 60);
  EXPECT_TRUE(status_of(other_online, id)["exhausted"]);  // another machine gets nothing
  EXPECT_EQ(add_time(online, id, 60), 204);
  EXPECT_EQ(status_of(online, id)["remainingSeconds"], 75 * 60);
  EXPECT_EQ(audit_count("TimedAccessTimeAdded"), 2u);

  // The next Eastern midnight starts a new period with the plain allowance.
  clock_at(at("2026-11-02T05:00:00Z"));
  auto next_day = status_of(online, id);
  EXPECT_EQ(next_day["allowanceSeconds"], 30 * 60);
  EXPECT_EQ(next_day["secondsUsed"], 0);
  EXPECT_FALSE(next_day["exhausted"]);
  EXPECT_EQ(next_day["periodEndsUtc"], "2026-11-03T05:00:00.000Z");
  EXPECT_EQ(status_of(other_online, id)["remainingSeconds"], 30 * 60);
}

TEST_F(limits_fixture,
       a_connected_machine_uses_its_enabled_limits_and_a_restart_gives_every_machine_the_full_time) {
  auto rule = create(rule_body(nullptr, "Once", 60, "steam"));
  std::string id = rule["id"];
  for (const auto& vm : {online, other_online, offline}) EXPECT_EQ(status_of(vm, id)["secondsUsed"], 0);
  clock_at(now + minutes(20));
  // Twenty minutes on the clock count as `20 * 60 / simulated_use_share` seconds on a connected
  // machine. An offline machine uses nothing, and a one-time limit has no period end.
  EXPECT_EQ(status_of(online, id)["secondsUsed"], 20 * 60 / simulated_use_share);
  EXPECT_EQ(status_of(offline, id)["secondsUsed"], 0);
  EXPECT_EQ(status_of(online, id)["periodEndsUtc"], nullptr);

  set_used(online, id, 60 * 60);
  set_used(other_online, id, 10 * 60);
  EXPECT_TRUE(status_of(online, id)["exhausted"]);
  // Thirty hours later the one-time limit is still used up.
  clock_at(now + hours(30));  // a one-time limit does not come back by itself
  EXPECT_TRUE(status_of(online, id)["exhausted"]);

  auto path = "/api/timed-access/rules/" + id + "/restart";
  // Restarting gives every machine, including the one that used only 10 minutes, the full 60
  // minutes again.
  EXPECT_EQ(send(http::verb::post, path, nullptr, super).result_int(), 204);
  for (const auto& vm : {online, other_online}) {
    auto s = status_of(vm, id);
    EXPECT_EQ(s["secondsUsed"], 0) << vm;
    EXPECT_EQ(s["remainingSeconds"], 60 * 60) << vm;
  }
  auto daily = create(rule_body(nullptr, "Daily", 60));
  // Only one-time limits can be restarted; a daily one gives 400.
  EXPECT_EQ(send(http::verb::post, "/api/timed-access/rules/" + daily["id"].get<std::string>() + "/restart",
                 nullptr, super)
                .result_int(),
            400);
  EXPECT_EQ(send(http::verb::post, "/api/timed-access/rules/nope/restart", nullptr, super).result_int(), 404);
  EXPECT_EQ(audit_count("TimedAccessRuleRestarted"), 1u);

  // A disabled limit uses nothing.
  auto off = rule_body(nullptr, "Once", 60, "steam");
  off["enabled"] = false;
  off["version"] = 1;
  // Version 1 is still current here because this limit has not been changed since it was created.
  ASSERT_EQ(send(http::verb::put, "/api/timed-access/rules/" + id, off, super).result_int(), 200);
  auto before = status_of(online, id)["secondsUsed"];
  clock_at(now + hours(1));
  auto paused = status_of(online, id);
  // An hour later, a disabled limit's usage has not moved, and it is not reported as used up.
  EXPECT_EQ(paused["secondsUsed"], before);
  EXPECT_FALSE(paused["exhausted"]);
}

TEST_F(limits_fixture, a_deleted_machine_forgets_its_limits_and_the_seed_shows_every_state) {
  auto vm0 = state->fleet.at(0)->id;
  auto seeded = statuses(vm0);
  bool exhausted = false, nearly = false;
  // Looks for a used-up limit on the first seeded machine and one at 80% or more that is not yet
  // used up. The second machine is searched as well before `nearly` is checked.
  for (const auto& s : seeded) {
    exhausted |= s["exhausted"].get<bool>();
    auto share = s["secondsUsed"].get<double>() / s["allowanceSeconds"].get<double>();
    nearly |= !s["exhausted"].get<bool>() && share >= 0.8;
  }
  EXPECT_TRUE(exhausted);
  auto rules = body(get("/api/timed-access/rules", super));
  EXPECT_TRUE(std::ranges::any_of(rules, [](const json& r) { return r["enabled"] == false; }));
  EXPECT_TRUE(std::ranges::any_of(rules, [](const json& r) { return r["virtualMachineId"].is_null(); }));
  auto gmail = statuses(state->fleet.at(1)->id);
  nearly |= std::ranges::any_of(gmail, [](const json& s) {
    return !s["exhausted"].get<bool>() &&
           s["secondsUsed"].get<double>() >= 0.8 * s["allowanceSeconds"].get<double>();
  });
  EXPECT_TRUE(nearly);

  auto own = create(rule_body(online, "Daily", 30));
  // Deleting the machine removes its own limit from the list, and its status route answers 404.
  ASSERT_TRUE(state->delete_machine(online));
  auto after = body(get("/api/timed-access/rules", super));
  EXPECT_FALSE(std::ranges::any_of(after, [&](const json& r) { return r["id"] == own["id"]; }));
  EXPECT_EQ(get("/api/vms/" + online + "/timed-access", super).result_int(), 404);
  // Only the limit created in this test leaves a creation event; the seeded limits leave none.
  EXPECT_EQ(audit_count("TimedAccessRuleCreated"), 1u);
}
}  // namespace
}  // namespace vt::demo::testing
