// Monitoring policies: versions and stale saves, what a save must carry, the
// effective policy of a machine, who may read and change them, and what follows
// from them (the maintenance list and the lockout switch of violations).
#include "service_fixture.hpp"
#include "state/policy_catalogue.hpp"

#include <set>

namespace vt::demo::testing {
namespace {
using nlohmann::json;

// Each policy_fixture is a fresh service_fixture with three callers signed in by the constructor,
// so every test starts from the same seeded policies and sessions.
struct policy_fixture : service_fixture {
  std::string super_token, admin_token, monitor_token;

  policy_fixture() {
    super_token = sign_in("super@example.test", "super-pw");
    admin_token = sign_in("admin@example.test", "admin-pw");        // Policies tab read-only
    monitor_token = sign_in("monitor@example.test", "monitor-pw");  // a role that only watches
  }

  // The Authorization header is added only for a non-empty token, so an empty token acts as an
  // unauthenticated caller, which the access test's "nobody" row relies on for its 401.
  response send(http::verb method, const std::string& target, const std::string& token,
                std::string body = {}) {
    std::vector<std::pair<std::string, std::string>> h;
    if (!token.empty()) h.emplace_back("Authorization", "Bearer " + token);
    return call(method, target, std::move(body), h).res;
  }
  // With no token given, put sends as the super administrator, so validation and version tests
  // reach the body checks without being stopped by access rules.
  response put(const std::string& target, const json& body, const std::string& token = {}) {
    return send(http::verb::put, target, token.empty() ? super_token : token, body.dump());
  }
  // read always goes as super and records a failure on any status other than 200, but still
  // returns the parsed body so the test can carry on.
  json read(const std::string& target) {
    auto res = get(target, super_token);
    EXPECT_EQ(res.result_int(), 200) << target << ": " << res.body();
    return body(res);
  }

  // Turns a seeded fleet index (see following, own and in_maintenance below) into the machine id
  // used in paths and in comparisons.
  std::string vm_id(std::size_t index) const { return state->fleet.at(index)->id; }
  std::string effective_path(std::size_t index) const {
    return "/api/monitoring-policies/vm/" + vm_id(index) + "/effective";
  }
  std::string machine_path(std::size_t index) const { return "/api/monitoring-policies/vm/" + vm_id(index); }

  // A set is used so that comparisons ignore the order in which the maintenance list is returned.
  std::set<std::string> maintenance_ids() {
    std::set<std::string> ids;
    for (const auto& e : read("/api/monitoring-policies/maintenance")) ids.insert(e["virtualMachineId"]);
    return ids;
  }
};

// Overwrites listed keys or adds new ones on a copy; adding a key that is not a switch is how the
// body test builds its unknown-switch case.
json toggles_with(json toggles, std::initializer_list<std::pair<const char*, bool>> changes) {
  for (const auto& [key, on] : changes) toggles[key] = on;
  return toggles;
}

// Adds the version member that a machine save must carry; the global save refuses a body
// containing one (see the test at 202).
json with_version(json toggles, json version) {
  toggles["version"] = std::move(version);
  return toggles;
}

// Seeded: 5, 15, 25, 35 are in maintenance with their own policies; 3, 10, 17, 24, 31, 38
// have their own policies; every other machine follows the global policy.
constexpr std::size_t following = 0, own = 3, in_maintenance = 5;

// An unsaved global policy reads as version 0 with null updatedUtc and machine id, with the
// built-in toggles and one entry per policy switch. Each save then raises the version by exactly
// one.
TEST(MonitoringPolicyVersions, StartAtZeroWithBuiltInDefaultsAndRiseOnEverySave) {
  policy_fixture fx;
  auto first = fx.read("/api/monitoring-policies/global");
  EXPECT_EQ(first["version"], 0);
  EXPECT_TRUE(first["updatedUtc"].is_null());
  EXPECT_TRUE(first["virtualMachineId"].is_null());
  EXPECT_EQ(first["toggles"], to_json(built_in_toggles()));
  EXPECT_EQ(first["toggles"].size(), policy_switches.size());

  auto toggles = first["toggles"];
  for (int save = 1; save <= 3; ++save) {
    // save % 2 == 1 sets audio to true, false, true on saves 1, 2 and 3, so each body differs from
    // the last stored one.
    toggles = toggles_with(toggles, {{"audio", save % 2 == 1}});
    auto res = fx.put("/api/monitoring-policies/global", toggles);
    ASSERT_EQ(res.result_int(), 200) << res.body();
    auto saved = service_fixture::body(res);
    EXPECT_EQ(saved["version"], save);
    EXPECT_EQ(saved["toggles"], toggles);
    EXPECT_EQ(saved["updatedUtc"], format_utc(fx.now));
    // The later GET matches the PUT response exactly, so the read returns the stored record,
    // timestamp included.
    EXPECT_EQ(fx.read("/api/monitoring-policies/global"), saved);
  }
}

// A machine save must name the version it loaded from the effective endpoint. For a machine that
// follows the global policy, that is the global version. Example: after one global save, loaded is
// 1, an offset of -1 sends 0 and gets 409.
TEST(MonitoringPolicyVersions, AMachineSaveNamesTheVersionItWasEditedFromElseConflicts) {
  struct step {
    const char* what;
    std::size_t machine;
    bool global_saved_first;  // the global policy is saved once before the machine's load
    int version_offset;       // added to the loaded version
    int status;
  };
  const step cases[] = {
      {"following the global policy, its version", following, false, 0, 200},
      {"following a saved global policy, its version", following, true, 0, 200},
      {"following the global policy, an older version", following, true, -1, 409},
      {"following the global policy, a newer version", following, false, 1, 409},
      {"its own policy, its version", own, false, 0, 200},
      {"its own policy, an older version", own, false, -1, 409},
      {"its own policy, the global policy's version", own, true, 0, 409},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    policy_fixture fx;
    if (c.global_saved_first) {
      ASSERT_EQ(fx.put("/api/monitoring-policies/global", to_json(built_in_toggles())).result_int(), 200);
    }
    // For a following machine, the effective read carries the global policy's version and a null
    // machine id, which is what the save must then name.
    auto loaded = fx.read(fx.effective_path(c.machine));
    // The global policy's version, for a case that sends it instead of the machine's own.
    auto version = std::string{c.what}.ends_with("the global policy's version")
                       ? fx.read("/api/monitoring-policies/global")["version"].get<int>()
                       : loaded["version"].get<int>() + c.version_offset;
    // twoWayChat is flipped so a stored save can be told apart from the loaded toggles.
    auto edited =
        toggles_with(loaded["toggles"], {{"twoWayChat", !loaded["toggles"]["twoWayChat"].get<bool>()}});
    auto res = fx.put(fx.machine_path(c.machine), with_version(edited, version));
    ASSERT_EQ(res.result_int(), c.status) << res.body();
    // Read back after either outcome. A success equals the save response, and a refusal leaves the
    // effective policy exactly as loaded.
    auto after = fx.read(fx.effective_path(c.machine));
    if (c.status == 200) {
      auto saved = service_fixture::body(res);
      EXPECT_EQ(saved["virtualMachineId"], fx.vm_id(c.machine));
      // A machine's first own policy continues from the version it followed. Example: the global
      // policy is saved once, the loaded version is 1, and the new machine policy is version 2.
      EXPECT_EQ(saved["version"], loaded["version"].get<int>() + 1);
      EXPECT_EQ(saved["toggles"], edited);
      EXPECT_EQ(after, saved);
    } else {
      EXPECT_EQ(service_fixture::body(res)["code"], "version_conflict");
      EXPECT_NE(service_fixture::body(res)["message"].get<std::string>().find("changed by someone else"),
                std::string::npos);
      EXPECT_EQ(after, loaded);
    }
  }
}

// Another save through the test-only route sets audio between this load and this put, so the put
// names an out-of-date version. It gets 409, and the other save's audio=true survives.
TEST(MonitoringPolicyVersions, AStaleSaveAfterAnotherAdministratorsSaveIsRefused) {
  policy_fixture fx;
  auto loaded = fx.read(fx.effective_path(following));
  auto other =
      fx.call(http::verb::post, "/__test/monitoring-policies/vm/" + fx.vm_id(following), R"({"audio":true})");
  ASSERT_EQ(other.res.result_int(), 200) << other.res.body();
  auto res = fx.put(fx.machine_path(following), with_version(loaded["toggles"], loaded["version"]));
  EXPECT_EQ(res.result_int(), 409);
  EXPECT_EQ(fx.read(fx.effective_path(following))["toggles"]["audio"], true);
}

// Each bad body goes to both the global and the machine endpoint with the same expected message.
// Afterwards the global version is still 0 and the machine still follows it, so a refused save
// stores nothing.
TEST(MonitoringPolicyBodies, EverySwitchAsABooleanAndNothingElse) {
  const json defaults = to_json(built_in_toggles());
  // Copies the defaults and drops one key, to build the missing-switch body.
  auto without = [&](const char* key) {
    auto b = defaults;
    b.erase(key);
    return b;
  };
  struct body_case {
    const char* what;
    json body;
    const char* message_part;
  };
  const body_case cases[] = {
      {"a missing switch", without("maintenanceMode"), "\"maintenanceMode\" is missing"},
      {"an unknown switch", toggles_with(defaults, {{"screenSharing", true}}),
       "Unknown policy switch \"screenSharing\""},
      {"a text for a switch",
       [&] {
         auto b = defaults;
         b["audio"] = "true";
         return b;
       }(),
       "\"audio\" must be true or false"},
      {"a number for a switch",
       [&] {
         auto b = defaults;
         b["antiTamper"] = 1;
         return b;
       }(),
       "\"antiTamper\" must be true or false"},
      {"null for a switch",
       [&] {
         auto b = defaults;
         b["microphone"] = nullptr;
         return b;
       }(),
       "\"microphone\" must be true or false"},
      {"a list", json::array(), "JSON object"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    policy_fixture fx;
    auto global = fx.put("/api/monitoring-policies/global", c.body);
    EXPECT_EQ(global.result_int(), 400) << global.body();
    EXPECT_NE(service_fixture::body(global)["message"].get<std::string>().find(c.message_part),
              std::string::npos);
    // Only objects get a version. Indexing an array by name throws in nlohmann::json, so the list
    // case is sent unchanged.
    auto body = c.body.is_object() ? with_version(c.body, 0) : c.body;
    auto machine = fx.put(fx.machine_path(following), body);
    EXPECT_EQ(machine.result_int(), 400) << machine.body();
    EXPECT_NE(service_fixture::body(machine)["message"].get<std::string>().find(c.message_part),
              std::string::npos);
    EXPECT_EQ(fx.read("/api/monitoring-policies/global")["version"], 0);
    EXPECT_TRUE(fx.read(fx.effective_path(following))["virtualMachineId"].is_null());
  }
}

// A machine version must be a non-negative whole number. An absent, negative, fractional, text or
// null version all get 400, while the global endpoint refuses any version member at all.
TEST(MonitoringPolicyBodies, AMachineSaveNeedsAWholeVersionAndTheGlobalSaveTakesNone) {
  const json defaults = to_json(built_in_toggles());
  struct version_case {
    const char* what;
    std::optional<json> version;
  };
  const version_case cases[] = {
      {"no version", std::nullopt}, {"a negative version", -1},  {"a fractional version", 0.5},
      {"a text version", "0"},      {"a null version", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    policy_fixture fx;
    // The optional separates an absent version member (nullopt) from one set to JSON null.
    auto res = fx.put(fx.machine_path(following), c.version ? with_version(defaults, *c.version) : defaults);
    EXPECT_EQ(res.result_int(), 400) << res.body();
  }
  policy_fixture fx;
  EXPECT_EQ(fx.put("/api/monitoring-policies/global", with_version(defaults, 0)).result_int(), 400);
}

// All three signed-in roles may read the global, effective and maintenance routes, and only super
// may write. The final global version is 1 only after a successful global put, because the machine
// save before it leaves the global version alone.
TEST(MonitoringPolicyAccess, ReadsNeedThePoliciesTabAndChangesAManagerWithItWritable) {
  const json defaults = to_json(built_in_toggles());
  struct access_case {
    const char* who;
    int read, write;
  };
  const access_case cases[] = {
      {"super", 200, 200},
      {"admin", 200, 403},    // Policies tab read-only
      {"monitor", 200, 403},  // a role that only watches
      {"nobody", 401, 401},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.who);
    policy_fixture fx;
    std::string who{c.who};
    auto token = who == "super"     ? fx.super_token
                 : who == "admin"   ? fx.admin_token
                 : who == "monitor" ? fx.monitor_token
                                    : std::string{};
    for (const auto& path : {std::string{"/api/monitoring-policies/global"}, fx.effective_path(own),
                             std::string{"/api/monitoring-policies/maintenance"}})
      EXPECT_EQ(fx.get(path, token).result_int(), c.read) << path;
    // Version 0 is valid here because the following machine's loaded version is the unsaved
    // global's 0, so for super only access decides the result.
    EXPECT_EQ(fx.send(http::verb::put, fx.machine_path(following), token, with_version(defaults, 0).dump())
                  .result_int(),
              c.write);
    EXPECT_EQ(
        fx.send(http::verb::put, "/api/monitoring-policies/global", token, defaults.dump()).result_int(),
        c.write);
    EXPECT_EQ(fx.read("/api/monitoring-policies/global")["version"], c.write == 200 ? 1 : 0);
  }
}

// Super sets the admin's Policies tab to None. Dividing by 100 accepts any 2xx status. The admin's
// reads then get 403 instead of the 200 seen in the access test.
TEST(MonitoringPolicyAccess, APoliciesTabAtNoneRefusesTheReads) {
  policy_fixture fx;
  ASSERT_EQ(fx.put("/api/tab-permissions/administrator/admin", json{{"tab", "Policies"}, {"level", "None"}})
                    .result_int() /
                100,
            2);
  EXPECT_EQ(fx.get("/api/monitoring-policies/global", fx.admin_token).result_int(), 403);
  EXPECT_EQ(fx.get(fx.effective_path(own), fx.admin_token).result_int(), 403);
}

// The put carries a valid body and version 0, so only the unknown machine id can cause the 404.
TEST(MonitoringPolicyAccess, AnUnknownMachineIsNotFound) {
  policy_fixture fx;
  const std::string path = "/api/monitoring-policies/vm/no-such-machine";
  EXPECT_EQ(fx.get(path + "/effective", fx.super_token).result_int(), 404);
  EXPECT_EQ(fx.put(path, with_version(to_json(built_in_toggles()), 0)).result_int(), 404);
}

// After a global save, a following machine shows the new toggles and version 1 with a null machine
// id. A machine with its own policy keeps its own switches, a positive version and a timestamp.
TEST(MonitoringPolicyEffective, AMachineFollowsTheGlobalPolicyUntilItHasItsOwn) {
  policy_fixture fx;
  auto global = fx.read("/api/monitoring-policies/global");
  auto changed = toggles_with(global["toggles"], {{"periodicScreenshots", false}});
  ASSERT_EQ(fx.put("/api/monitoring-policies/global", changed).result_int(), 200);
  auto follows = fx.read(fx.effective_path(following));
  EXPECT_TRUE(follows["virtualMachineId"].is_null());
  EXPECT_EQ(follows["toggles"], changed);
  EXPECT_EQ(follows["version"], 1);

  auto mine = fx.read(fx.effective_path(own));
  EXPECT_EQ(mine["virtualMachineId"], fx.vm_id(own));
  EXPECT_EQ(mine["toggles"]["periodicScreenshots"], true);  // its own switches, not the global ones
  EXPECT_GT(mine["version"].get<int>(), 0);
  EXPECT_FALSE(mine["updatedUtc"].is_null());
}

// Checks the policy catalogue directly. After the machine is deleted (204), its effective policy
// falls back to the global one, shown by the null machine id.
TEST(MonitoringPolicyEffective, ADeletedMachineForgetsItsOwnPolicy) {
  policy_fixture fx;
  auto id = fx.vm_id(own);
  ASSERT_FALSE(fx.state->policies.effective(id)["virtualMachineId"].is_null());
  ASSERT_EQ(fx.send(http::verb::delete_, "/api/vms/" + id, fx.super_token).result_int(), 204);
  EXPECT_TRUE(fx.state->policies.effective(id)["virtualMachineId"].is_null());
}

// Three saves: a global success, a machine success, and a repeat with the same loaded version. The
// repeat is now stale and gets 409, and it is still recorded as a Failed event.
TEST(MonitoringPolicyAudit, EverySaveLeavesAnEventAndARefusedOneSaysSo) {
  policy_fixture fx;
  auto events = [&](const std::string& query) {
    return fx.read("/api/audit-events?eventType=MonitoringPolicyUpdated&pageSize=50" + query)["items"];
  };
  ASSERT_EQ(fx.put("/api/monitoring-policies/global", to_json(built_in_toggles())).result_int(), 200);
  auto loaded = fx.read(fx.effective_path(following));
  ASSERT_EQ(
      fx.put(fx.machine_path(following), with_version(loaded["toggles"], loaded["version"])).result_int(),
      200);
  ASSERT_EQ(
      fx.put(fx.machine_path(following), with_version(loaded["toggles"], loaded["version"])).result_int(),
      409);

  // Events come newest first, so all[2] is the global save (version 1). The machine save from
  // loaded version 1 is recorded as version 2.
  auto all = events("");
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[2]["result"], "Success");
  EXPECT_EQ(all[2]["metadata"], "scope=global;version=1");
  auto machine = events("&virtualMachineId=" + fx.vm_id(following));
  ASSERT_EQ(machine.size(), 2u);
  EXPECT_EQ(machine[0]["result"], "Failed");
  EXPECT_EQ(machine[1]["result"], "Success");
  EXPECT_EQ(machine[1]["metadata"], "scope=vm;version=2");
}

// The seeded maintenance machines are indices 5, 15, 25 and 35. Each entry's employeeName must
// match the fleet record for its machine.
TEST(MaintenanceList, HoldsTheMachinesWhoseEffectivePolicyHasMaintenanceOn) {
  policy_fixture fx;
  auto seeded = fx.maintenance_ids();
  std::set<std::string> expected;
  for (std::size_t i = 5; i < 40; i += 10) expected.insert(fx.vm_id(i));
  EXPECT_EQ(seeded, expected);
  for (const auto& entry : fx.read("/api/monitoring-policies/maintenance"))
    EXPECT_EQ(entry["employeeName"], fx.state->fleet.get(entry["virtualMachineId"])->employee_name);

  // A machine turned on joins, one turned off leaves.
  auto on = fx.read(fx.effective_path(following));
  // The following machine gains an own policy with maintenance on, and machine 5's own policy
  // turns it off. The list follows each machine's effective policy.
  ASSERT_EQ(fx.put(fx.machine_path(following),
                   with_version(toggles_with(on["toggles"], {{"maintenanceMode", true}}), on["version"]))
                .result_int(),
            200);
  auto off = fx.read(fx.effective_path(in_maintenance));
  ASSERT_EQ(fx.put(fx.machine_path(in_maintenance),
                   with_version(toggles_with(off["toggles"], {{"maintenanceMode", false}}), off["version"]))
                .result_int(),
            200);
  expected.insert(fx.vm_id(following));
  expected.erase(fx.vm_id(in_maintenance));
  EXPECT_EQ(fx.maintenance_ids(), expected);

  // The global policy in maintenance takes every machine that follows it, not those with their own.
  auto global = fx.read("/api/monitoring-policies/global");
  // Turning maintenance on globally adds machine 1, which still follows the global policy. It
  // leaves out machine 3 and machine 5, whose own policies have maintenance off.
  ASSERT_EQ(
      fx.put("/api/monitoring-policies/global", toggles_with(global["toggles"], {{"maintenanceMode", true}}))
          .result_int(),
      200);
  auto all = fx.maintenance_ids();
  EXPECT_TRUE(all.contains(fx.vm_id(1)));
  EXPECT_FALSE(all.contains(fx.vm_id(own)));
  EXPECT_FALSE(all.contains(fx.vm_id(in_maintenance)));
}

// Setting violationLockout and maintenance together on a locked machine: lockout on with
// maintenance on keeps it enabled but not in effect, and lockout off clears both flags. Each case
// uses its own fixture.
TEST(LockoutSwitch, FollowsTheMachinesViolationLockoutAndPausesInMaintenance) {
  policy_fixture fx;
  // Returns an empty string when no uncleared violation has a lockout in effect, so callers must
  // check for empty before using the id.
  auto locked_machine = [&]() -> std::string {
    for (const auto& v : fx.read("/api/security-violations?cleared=false"))
      if (v["lockoutInEffect"] == true) return v["virtualMachineId"];
    return {};
  };
  auto lockout_of = [&](const std::string& id) {
    auto list = fx.read("/api/security-violations?cleared=false&vmId=" + id);
    // Reads only the first uncleared violation of the machine; the caller asserts first that a
    // locked machine was found.
    return std::pair{list[0]["lockoutInEffect"].get<bool>(), list[0]["violationLockoutEnabled"].get<bool>()};
  };
  struct switch_case {
    const char* what;
    bool lockout, maintenance;
    bool in_effect, enabled;
  };
  const switch_case cases[] = {
      {"lockout on", true, false, true, true},
      {"lockout on, maintenance on", true, true, false, true},
      {"lockout off", false, false, false, false},
      {"lockout off, maintenance on", false, true, false, false},
  };
  // A fresh fixture per case means one case's save cannot change the machine or the lock that the
  // next case finds.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    policy_fixture fresh;
    auto id = [&] {
      for (const auto& v : fresh.read("/api/security-violations?cleared=false"))
        if (v["lockoutInEffect"] == true) return v["virtualMachineId"].get<std::string>();
      return std::string{};
    }();
    ASSERT_FALSE(id.empty());
    auto loaded = fresh.read("/api/monitoring-policies/vm/" + id + "/effective");
    auto toggles = toggles_with(loaded["toggles"],
                                {{"violationLockout", c.lockout}, {"maintenanceMode", c.maintenance}});
    ASSERT_EQ(
        fresh.put("/api/monitoring-policies/vm/" + id, with_version(toggles, loaded["version"])).result_int(),
        200);
    auto v = fresh.read("/api/security-violations?cleared=false&vmId=" + id)[0];
    EXPECT_EQ(v["lockoutInEffect"], c.in_effect);
    EXPECT_EQ(v["violationLockoutEnabled"], c.enabled);
  }
  // Nothing changed: the seeded lock holds.
  auto id = locked_machine();
  ASSERT_FALSE(id.empty());
  EXPECT_EQ(lockout_of(id), std::pair(true, true));
}
}  // namespace
}  // namespace vt::demo::testing
