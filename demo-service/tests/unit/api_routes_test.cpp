/*
 * Sends HTTP requests through service_fixture, which signs in seeded accounts and returns each
 * response along with the delay and connection close it would apply. The answers are checked
 * against the state's own fleet, permission and token helpers. The tests cover fleet paging and
 * seeding, role and tab permissions, account and watch-list payloads, JSON error bodies,
 * cross-origin headers, and the /__test control routes for faults, latency, request counts and
 * reset. Each test builds its own fixture, so a status change, grant or injected fault in one test
 * does not carry into another.
 */
#include "service_fixture.hpp"

#include "auth/jwt.hpp"
#include "state/permissions.hpp"

#include <set>

namespace vt::demo::testing {
namespace {
using namespace std::chrono;
using nlohmann::json;

// A fleet of 450 with the default page size of 200 gives pages of 200, 200 and 50, then empty
// pages, even for a page number far beyond any int. A pageSize of 0 falls back to 200, and
// anything above 500 is clamped to 500, which here returns all 450. Zero, negative or non-integer
// page values and negative or non-numeric page sizes are refused with a JSON message. Every
// successful page reports the whole fleet as totalCount.
TEST(VmPaging, FourHundredFiftyMachinesComeInPagesOfTwoHundred) {
  service_fixture fx{450};
  auto token = fx.sign_in("super@example.test", "super-pw");
  struct pcase {
    std::string query;
    int status;
    std::size_t items;
    int page_size;
  };
  const std::vector<pcase> cases = {
      {"", 200, 200, 200},
      {"?page=1&pageSize=200", 200, 200, 200},
      {"?page=2&pageSize=200", 200, 200, 200},
      {"?page=3&pageSize=200", 200, 50, 200},
      {"?page=4&pageSize=200", 200, 0, 200},
      {"?page=99999999999&pageSize=200", 200, 0, 200},
      {"?page=1&pageSize=0", 200, 200, 200},
      {"?page=1&pageSize=1", 200, 1, 1},
      {"?page=1&pageSize=450", 200, 450, 450},
      {"?page=1&pageSize=100000", 200, 450, 500},
      {"?page=0", 400, 0, 0},
      {"?page=-1", 400, 0, 0},
      {"?page=abc", 400, 0, 0},
      {"?page=1.5", 400, 0, 0},
      {"?pageSize=-5", 400, 0, 0},
      {"?pageSize=ten", 400, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    auto res = fx.get("/api/vms" + c.query, token);
    ASSERT_EQ(res.result_int(), c.status) << res.body();
    auto b = service_fixture::body(res);
    if (c.status != 200) {
      EXPECT_TRUE(b["message"].is_string());
      continue;
    }
    EXPECT_EQ(b["items"].size(), c.items);
    EXPECT_EQ(b["totalCount"], 450);
    EXPECT_EQ(b["pageSize"], c.page_size);
  }
}

// Joining the three pages must reproduce fleet.ids() exactly, so the route keeps the store's order
// and no page skips or repeats a machine. A small page must also serialise, through to_json, the
// same records that fleet.page returns for the same page and size.
TEST(VmPaging, PagesPartitionTheFleetInOneStableOrder) {
  service_fixture fx{450};
  auto token = fx.sign_in("super@example.test", "super-pw");
  std::vector<std::string> ids;
  for (int p = 1; p <= 3; ++p) {
    auto page = service_fixture::body(fx.get("/api/vms?page=" + std::to_string(p) + "&pageSize=200", token));
    for (const auto& item : page["items"]) ids.push_back(item["id"]);
  }
  EXPECT_EQ(ids, fx.state->fleet.ids());
  auto first = service_fixture::body(fx.get("/api/vms?page=2&pageSize=3", token))["items"];
  auto records = fx.state->fleet.page(2, 3).items;
  ASSERT_EQ(first.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(first[i], to_json(records[i]));
  EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), 450u);
}

TEST(VmRecords, SeededFleetIsStableAndCoversEveryStateTheConsoleDraws) {
  // A fixed clock makes generate_fleet repeatable: the same seed and count give equal records,
  // while another seed gives a different record at the same index.
  auto now = system_clock::time_point{seconds{1'800'000'000}};
  auto a = generate_fleet(7, 40, now), b = generate_fleet(7, 40, now), c = generate_fleet(8, 40, now);
  ASSERT_EQ(a.size(), 40u);
  EXPECT_EQ(to_json(a[17]), to_json(b[17]));
  EXPECT_NE(to_json(a[17]), to_json(c[17]));

  // These sets and flags collect which values and shapes appear across the forty machines, so the
  // asserts below require the seed to produce each state the console draws at least once.
  std::set<std::string> statuses, captures, enrolments;
  bool missing_cpu = false, measured_cpu = false, never_seen = false, non_ascii = false, no_displays = false,
       two_displays = false, recent = false;
  for (const auto& vm : a) {
    auto j = to_json(vm);
    for (const char* key :
         {"id", "employeeName", "department", "name", "vmCode", "tailscaleAddress", "operatingSystem",
          "agentVersion", "status", "captureState", "captureDetail", "cpuPercent", "memoryPercent",
          "lastSeenUtc", "displays", "enrollmentState", "sourceResolution", "organizationId"})
      EXPECT_TRUE(j.contains(key)) << key;
    statuses.insert(vm.status);
    if (vm.capture_state) captures.insert(*vm.capture_state);
    enrolments.insert(vm.enrollment_state);
    (vm.cpu_percent ? measured_cpu : missing_cpu) = true;
    never_seen |= !vm.last_seen;
    recent |= vm.last_seen && now - *vm.last_seen < minutes(1);
    // A byte of 0x80 or above only occurs inside a multi-byte UTF-8 character, so this detects a
    // non-ASCII name.
    for (unsigned char ch : vm.employee_name) non_ascii |= ch >= 0x80;
    no_displays |= !vm.displays || vm.displays->empty();
    two_displays |= vm.displays && vm.displays->size() == 2;
    if (vm.last_seen) {
      EXPECT_LE(*vm.last_seen, now);
    }
  }
  for (const char* s :
       {"Online", "Connecting", "Reconnecting", "AgentStopped", "UpdateRequired", "Error", "Offline"})
    EXPECT_TRUE(statuses.contains(s)) << s;
  // Maintenance is outside the status list above, so the seed must also exercise how the console
  // handles a status it does not know.
  EXPECT_TRUE(statuses.contains("Maintenance")) << "a state the console does not know";
  for (const char* s : {"PausedLocked", "CaptureFailed", "Starting", "Capturing"})
    EXPECT_TRUE(captures.contains(s)) << s;
  EXPECT_TRUE(enrolments.contains("Enrolled"));
  EXPECT_GE(enrolments.size(), 2u);
  EXPECT_TRUE(missing_cpu && measured_cpu && never_seen && non_ascii && no_displays && two_displays &&
              recent);
}

// update_status returns the changed record and stores the given time as last_seen; for an unknown
// id it returns nothing, and when no time is passed it keeps the earlier last_seen. The list
// route's fourth item is the same machine because page one follows ids() order. Reset regenerates
// the seeded record with its first status.
TEST(VmRecords, StatusUpdateReturnsTheChangedRecordAndIgnoresUnknownIds) {
  service_fixture fx{10};
  auto id = fx.state->fleet.ids()[3];
  auto original = fx.state->fleet.get(id)->status;
  ASSERT_NE(original, "Error");
  auto when = fx.now + seconds(5);
  auto updated = fx.state->fleet.update_status(id, "Error", when);
  ASSERT_TRUE(updated);
  EXPECT_EQ(updated->status, "Error");
  EXPECT_EQ(updated->last_seen, when);
  EXPECT_EQ(fx.state->fleet.get(id)->status, "Error");
  auto kept = fx.state->fleet.update_status(id, "Online", std::nullopt);
  EXPECT_EQ(kept->last_seen, when) << "no time given keeps the last one";
  EXPECT_FALSE(fx.state->fleet.update_status("no-such-id", "Online", when));
  auto token = fx.sign_in("super@example.test", "super-pw");
  auto listed = service_fixture::body(fx.get("/api/vms", token))["items"][3];
  EXPECT_EQ(listed, to_json(*fx.state->fleet.get(id))) << "the list shows the change";
  EXPECT_EQ(listed["status"], "Online");
  fx.state->reset();
  EXPECT_EQ(fx.state->fleet.get(id)->status, original) << "reset regenerates the seeded record";
}

// tabs maps a tab name to the caller's level string for it. rule names the allowed role set, the
// tab it depends on if any, and whether the call writes.
struct access_case {
  const char* role;
  std::map<std::string, std::string> tabs;
  access_rule rule;
  bool allowed;
};

// check_access returns a refusal when access is denied, so an empty result means allowed. Role
// names must match exactly, and only the three console roles pass even the open rule. A tab
// missing from the caller's map gives full access. ReadOnly allows reads but not writes, None
// refuses even a super administrator, and a ReadWrite grant does not lift the monitor role past a
// write rule. A grant on a tab other than the rule's own has no effect.
TEST(Permissions, RoleAndTabLevelDecideEveryCall) {
  // A default rule admits any console role. The other two narrow it to managers or to the super
  // administrator alone, and none of the three is tied to a tab.
  const access_rule any{}, managers{role_set::managers, std::nullopt, false},
      super{role_set::super_only, std::nullopt, false};
  const access_rule sec_read{role_set::any_admin, "Security", false},
      sec_write{role_set::any_admin, "Security", true};
  const std::vector<access_case> cases = {
      {"SuperAdministrator", {}, super, true},
      {"Administrator", {}, super, false},
      {"ReadOnlyMonitor", {}, super, false},
      {"Administrator", {}, managers, true},
      {"ReadOnlyMonitor", {}, managers, false},
      {"ReadOnlyMonitor", {}, any, true},
      {"Employee", {}, any, false},
      {"", {}, any, false},
      {"superadministrator", {}, any, false},
      {"Administrator", {{"Security", "None"}}, sec_read, false},
      {"Administrator", {{"Security", "ReadOnly"}}, sec_read, true},
      {"Administrator", {{"Security", "ReadOnly"}}, sec_write, false},
      {"Administrator", {{"Security", "ReadWrite"}}, sec_write, true},
      {"Administrator", {{"Logs", "None"}}, sec_read, true},
      {"Administrator", {}, sec_write, true},
      {"ReadOnlyMonitor", {{"Security", "ReadWrite"}}, sec_write, false},
      {"SuperAdministrator", {{"Security", "None"}}, sec_read, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string{c.role} + " tab=" + (c.rule.tab ? *c.rule.tab : "-") +
                 (c.rule.write ? " write" : " read"));
    EXPECT_EQ(!check_access(c.role, c.tabs, c.rule).has_value(), c.allowed);
  }
}

// Calls are refused either by the role or by a tab at None, and every refusal or bad body carries
// a JSON message. Only the super administrator may read another account's tab grants or set its
// capabilities. Unknown accounts get 404, capability lists must be arrays of known names, and tab
// and level names must match the fixed spellings.
TEST(Permissions, RoutesRefuseWhatTheRoleOrATabAtNoneForbids) {
  service_fixture fx;
  auto super = fx.sign_in("super@example.test", "super-pw");
  auto admin = fx.sign_in("admin@example.test", "admin-pw");  // Security: None, Policies: ReadOnly
  auto monitor = fx.sign_in("monitor@example.test", "monitor-pw");
  struct rcase {
    const char* who;
    std::string token;
    http::verb method;
    std::string path;
    std::string body;
    int status;
  };
  // Two valid capability names, reused by every capability write below.
  const std::string caps = R"({"capabilities":["VarnelDnsView","DeleteRecordings"]})";
  const std::vector<rcase> cases = {
      {"super", super, http::verb::get, "/api/security/posture", "", 200},
      {"admin", admin, http::verb::get, "/api/security/posture", "", 403},
      {"admin", admin, http::verb::get, "/api/security-violations?cleared=false", "", 403},
      {"monitor", monitor, http::verb::get, "/api/security-violations?cleared=false", "", 200},
      {"admin", admin, http::verb::get, "/api/monitoring-policies/maintenance", "", 200},
      {"admin", admin, http::verb::get, "/api/install-requests/pending", "", 200},
      {"monitor", monitor, http::verb::get, "/api/file-transfer-requests/pending", "", 200},
      {"monitor", monitor, http::verb::get, "/api/varneldns/status", "", 200},
      {"monitor", monitor, http::verb::get, "/api/vms", "", 200},
      {"monitor", monitor, http::verb::get, "/api/administrators/me", "", 200},
      {"admin", admin, http::verb::get, "/api/tab-permissions/administrator/monitor", "", 403},
      {"super", super, http::verb::get, "/api/tab-permissions/administrator/monitor", "", 200},
      {"super", super, http::verb::get, "/api/tab-permissions/administrator/ghost", "", 404},
      {"admin", admin, http::verb::put, "/api/administrators/monitor/capabilities", caps, 403},
      {"monitor", monitor, http::verb::put, "/api/administrators/monitor/capabilities", caps, 403},
      {"super", super, http::verb::put, "/api/administrators/monitor/capabilities", caps, 200},
      {"super", super, http::verb::put, "/api/administrators/ghost/capabilities", caps, 404},
      {"super", super, http::verb::put, "/api/administrators/admin/capabilities",
       R"({"capabilities":["Fly"]})", 400},
      {"super", super, http::verb::put, "/api/administrators/admin/capabilities",
       R"({"capabilities":"VarnelDnsView"})", 400},
      {"super", super, http::verb::put, "/api/administrators/admin/capabilities", R"({"capabilities":[1]})",
       400},
      {"admin", admin, http::verb::get, "/api/administrators/monitor/capabilities", "", 403},
      {"super", super, http::verb::put, "/api/tab-permissions/administrator/admin",
       R"({"tab":"Logs","level":"None"})", 200},
      {"super", super, http::verb::put, "/api/tab-permissions/administrator/admin",
       R"({"tab":"Logz","level":"None"})", 400},
      {"super", super, http::verb::put, "/api/tab-permissions/administrator/admin",
       R"({"tab":"Logs","level":"Read"})", 400},
      {"admin", admin, http::verb::put, "/api/tab-permissions/administrator/admin",
       R"({"tab":"Security","level":"ReadWrite"})", 403},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string{c.who} + " " + std::string{http::to_string(c.method)} + " " + c.path);
    auto res = fx.call(c.method, c.path, c.body, {{"Authorization", "Bearer " + c.token}}).res;
    EXPECT_EQ(res.result_int(), c.status) << res.body();
    if (c.status >= 400) {
      EXPECT_TRUE(service_fixture::body(res)["message"].is_string());
    }
  }
}

// The admin's own tab grants come back in stored order, and the super administrator's capability
// list holds sixteen names. A capability write with a repeated name stores the name once, and the
// admin's own read shows the change at once. Raising the Security tab from None to ReadOnly turns
// a refused call into 200 with a token issued before the change.
TEST(Permissions, OwnGrantsComeBackAsStoredAndChangesShowAtOnce) {
  service_fixture fx;
  auto super = fx.sign_in("super@example.test", "super-pw");
  auto admin = fx.sign_in("admin@example.test", "admin-pw");
  EXPECT_EQ(service_fixture::body(fx.get("/api/tab-permissions/me", admin)),
            json::parse(R"([{"tab":"Security","level":"None"},{"tab":"Policies","level":"ReadOnly"}])"));
  EXPECT_EQ(service_fixture::body(fx.get("/api/administrators/me/capabilities", admin))["capabilities"],
            json::array({"VarnelDnsView"}));
  EXPECT_EQ(
      service_fixture::body(fx.get("/api/administrators/me/capabilities", super))["capabilities"].size(),
      16u);

  auto stored = fx.call(http::verb::put, "/api/administrators/admin/capabilities",
                        R"({"capabilities":["DeleteRecordings","VarnelDnsView","DeleteRecordings"]})",
                        {{"Authorization", "Bearer " + super}})
                    .res;
  EXPECT_EQ(service_fixture::body(stored)["capabilities"],
            json::array({"DeleteRecordings", "VarnelDnsView"}));
  EXPECT_EQ(service_fixture::body(fx.get("/api/administrators/me/capabilities", admin))["capabilities"],
            json::array({"DeleteRecordings", "VarnelDnsView"}));

  EXPECT_EQ(fx.get("/api/security/posture", admin).result_int(), 403);
  fx.call(http::verb::put, "/api/tab-permissions/administrator/admin",
          R"({"tab":"Security","level":"ReadOnly"})", {{"Authorization", "Bearer " + super}});
  EXPECT_EQ(fx.get("/api/security/posture", admin).result_int(), 200) << "no new token needed";
}

// One tab set to a level by a super administrator, then one call by the account.
TEST(Permissions, AnalyticsAndVirtualMachinesTabsAtNoneRefuseTheirCallsWithTheJsonError) {
  // One row holds the account and its credentials, the tab and level a super administrator sets
  // for it, and the call made afterwards with its expected status.
  struct tab_case {
    const char* who;
    const char* password;
    const char* tab;
    const char* level;
    http::verb method;
    std::string path;  // "{vm}" stands for a seeded machine's id
    int status;
  };
  const std::string summary = "/api/activity/summary?fromUtc=2026-12-01T00:00:00Z&toUtc=2026-12-08T00:00:00Z";
  // Analytics at None refuses the summary for every role, the super administrator included, while
  // a grant on an unrelated tab leaves it open. VirtualMachines at None refuses the request queues
  // and the per-machine routes. ReadOnly opens only the reads: the per-machine POSTs stay refused,
  // and a disconnect needs ReadWrite, where it answers 204.
  const std::vector<tab_case> cases = {
      {"admin", "admin-pw", "Analytics", "None", http::verb::get, summary, 403},
      {"admin", "admin-pw", "Analytics", "None", http::verb::get, summary + "&vmId={vm}", 403},
      {"monitor", "monitor-pw", "Analytics", "None", http::verb::get, summary, 403},
      {"super", "super-pw", "Analytics", "None", http::verb::get, summary, 403},
      {"admin", "admin-pw", "Analytics", "ReadOnly", http::verb::get, summary, 200},
      {"admin", "admin-pw", "Logs", "None", http::verb::get, summary, 200},
      {"admin", "admin-pw", "VirtualMachines", "None", http::verb::get, "/api/install-requests/pending", 403},
      {"admin", "admin-pw", "VirtualMachines", "None", http::verb::get, "/api/file-transfer-requests/pending",
       403},
      {"monitor", "monitor-pw", "VirtualMachines", "None", http::verb::get, "/api/install-requests/pending",
       403},
      {"admin", "admin-pw", "VirtualMachines", "ReadOnly", http::verb::get, "/api/install-requests/pending",
       200},
      {"admin", "admin-pw", "Analytics", "None", http::verb::get, "/api/install-requests/pending", 200},
      // The Dashboard draws the fleet whatever the tab says: the list is not the tab's.
      {"admin", "admin-pw", "VirtualMachines", "None", http::verb::get, "/api/vms", 200},
      {"super", "super-pw", "VirtualMachines", "None", http::verb::get, "/api/vms/{vm}/certificates", 403},
      {"super", "super-pw", "VirtualMachines", "ReadOnly", http::verb::get, "/api/vms/{vm}/certificates",
       200},
      {"super", "super-pw", "VirtualMachines", "ReadOnly", http::verb::post, "/api/vms/{vm}/certificates",
       403},
      {"super", "super-pw", "VirtualMachines", "None", http::verb::get, "/api/vms/{vm}/uninstall-password",
       403},
      {"super", "super-pw", "VirtualMachines", "None", http::verb::post, "/api/vms/{vm}/disconnect", 403},
      {"super", "super-pw", "VirtualMachines", "None", http::verb::post, "/api/vms/{vm}/enrollment-tokens",
       403},
      {"super", "super-pw", "VirtualMachines", "None", http::verb::delete_, "/api/vms/{vm}", 403},
      {"super", "super-pw", "VirtualMachines", "ReadOnly", http::verb::get,
       "/api/vms/{vm}/uninstall-password", 200},
      {"super", "super-pw", "VirtualMachines", "ReadOnly", http::verb::post, "/api/vms/{vm}/disconnect", 403},
      {"super", "super-pw", "VirtualMachines", "ReadWrite", http::verb::post, "/api/vms/{vm}/disconnect",
       204},
  };
  // A fresh fixture for each row keeps one row's grant from reaching later rows. The account signs
  // in only after its grant is set.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string{c.who} + " " + c.tab + "=" + c.level + " " +
                 std::string{http::to_string(c.method)} + " " + c.path);
    service_fixture fx;
    auto super = fx.sign_in("super@example.test", "super-pw");
    auto set =
        fx.call(http::verb::put, std::string{"/api/tab-permissions/administrator/"} + c.who,
                json{{"tab", c.tab}, {"level", c.level}}.dump(), {{"Authorization", "Bearer " + super}})
            .res;
    ASSERT_EQ(set.result_int(), 200) << set.body();
    auto token = fx.sign_in(std::string{c.who} + "@example.test", c.password);
    auto path = c.path;
    // Only the first {vm} is replaced: its four characters are swapped for the first seeded
    // machine's id. Each path holds at most one.
    if (auto at = path.find("{vm}"); at != std::string::npos) path.replace(at, 4, fx.state->fleet.at(0)->id);
    auto res = fx.call(c.method, path, {}, {{"Authorization", "Bearer " + token}}).res;
    ASSERT_EQ(res.result_int(), c.status) << res.body();
    // A refusal's body must be exactly this object, sent as JSON. Its message depends on the level
    // that caused the refusal.
    if (c.status == 403) {
      EXPECT_EQ(service_fixture::body(res),
                (json{{"message", std::string{c.level} == "None" ? "You do not have access to this area."
                                                                 : "You have read-only access to this area."},
                      {"code", "forbidden"}}));
      EXPECT_NE(std::string{res[http::field::content_type]}.find("application/json"), std::string::npos);
    }
  }
}

// The monitor's own record must carry every member the console reads, along with its role and an
// active status.
TEST(Accounts, OwnRecordHasTheFieldsTheConsoleReads) {
  service_fixture fx;
  auto token = fx.sign_in("monitor@example.test", "monitor-pw");
  auto me = service_fixture::body(fx.get("/api/administrators/me", token));
  for (const char* key : {"id", "displayName", "email", "role", "status", "organizationId", "lastLoginUtc",
                          "avatarUrl", "createdUtc", "canExportLogs"})
    EXPECT_TRUE(me.contains(key)) << key;
  EXPECT_EQ(me["role"], "ReadOnlyMonitor");
  EXPECT_EQ(me["status"], "Active");
  EXPECT_TRUE(me["lastLoginUtc"].is_string()) << "set by the sign-in";
}

TEST(WatchLists, AnswersCarryTheMembersTheShellReads) {
  service_fixture fx{40};
  auto token = fx.sign_in("super@example.test", "super-pw");
  auto ids = fx.state->fleet.ids();
  // Checks that an id belongs to the seeded fleet of forty.
  auto known = [&](const json& id) { return std::ranges::find(ids, id.get<std::string>()) != ids.end(); };

  // The posture counts must agree: totalCount equals the number of controls, and at least one
  // control is not enforced.
  auto posture = service_fixture::body(fx.get("/api/security/posture", token));
  EXPECT_TRUE(posture["enforcedCount"].is_number_integer());
  EXPECT_EQ(posture["totalCount"], posture["controls"].size());
  EXPECT_LT(posture["enforcedCount"].get<int>(), posture["totalCount"].get<int>());

  // The unfiltered list must be longer than the outstanding one, so the seed holds cleared
  // violations. Outstanding ones have no clearedUtc, and at least one has a lockout in effect. A
  // vmId filter returns only that machine's violations, and cleared accepts only a boolean
  // spelling.
  auto outstanding = service_fixture::body(fx.get("/api/security-violations?cleared=false", token));
  auto all = service_fixture::body(fx.get("/api/security-violations", token));
  EXPECT_GT(all.size(), outstanding.size()) << "some violations are cleared";
  int locked = 0;
  for (const auto& v : outstanding) {
    EXPECT_TRUE(v["clearedUtc"].is_null());
    EXPECT_TRUE(v["lockoutInEffect"].is_boolean());
    EXPECT_TRUE(v["employeeName"].is_string());
    EXPECT_TRUE(known(v["virtualMachineId"]));
    // A bool added to an int counts as 0 or 1.
    locked += v["lockoutInEffect"].get<bool>();
  }
  EXPECT_GT(locked, 0);
  auto one_vm = service_fixture::body(fx.get(
      "/api/security-violations?vmId=" + outstanding[0]["virtualMachineId"].get<std::string>(), token));
  for (const auto& v : one_vm) EXPECT_EQ(v["virtualMachineId"], outstanding[0]["virtualMachineId"]);
  EXPECT_EQ(fx.get("/api/security-violations?cleared=maybe", token).result_int(), 400);

  // Each queue is a non-empty array whose entries name a fleet machine and its employee.
  for (const char* path : {"/api/monitoring-policies/maintenance", "/api/install-requests/pending",
                           "/api/file-transfer-requests/pending"}) {
    SCOPED_TRACE(path);
    auto list = service_fixture::body(fx.get(path, token));
    ASSERT_TRUE(list.is_array());
    EXPECT_FALSE(list.empty());
    for (const auto& e : list) {
      EXPECT_TRUE(known(e["virtualMachineId"]));
      EXPECT_TRUE(e["employeeName"].is_string());
    }
  }
  for (const auto& e : service_fixture::body(fx.get("/api/install-requests/pending", token)))
    EXPECT_TRUE(e["processName"].is_string());
  for (const auto& e : service_fixture::body(fx.get("/api/file-transfer-requests/pending", token))) {
    EXPECT_TRUE(e["fileName"].is_string());
    EXPECT_TRUE(e["site"].is_string());
  }
  EXPECT_EQ(service_fixture::body(fx.get("/api/varneldns/status", token)), (json{{"enabled", true}}));
}

TEST(Errors, BadInputGetsTheRightStatusAndAJsonMessage) {
  service_fixture fx;
  auto token = fx.sign_in("super@example.test", "super-pw");
  // The three extra tokens are signed with the state's own key, so the signature passes and only
  // the claims can cause the refusal. Going by their use, the last two claims are the issue and
  // expiry times in Unix seconds. The expired token ran out one second before the fixture clock,
  // the ghost subject names no account, and the off subject is the account the disabled-account
  // case uses.
  access_claims expired_claims{"super", "SuperAdministrator",   "",
                               "",      to_unix(fx.now) - 1000, to_unix(fx.now) - 1};
  auto expired = sign_access_token(expired_claims, fx.state->settings.jwt_signing_key);
  access_claims ghost_claims{"ghost", "SuperAdministrator", "", "", to_unix(fx.now), to_unix(fx.now) + 900};
  auto ghost = sign_access_token(ghost_claims, fx.state->settings.jwt_signing_key);
  access_claims off_claims{"off", "Administrator", "", "", to_unix(fx.now), to_unix(fx.now) + 900};
  auto disabled = sign_access_token(off_claims, fx.state->settings.jwt_signing_key);
  struct ecase {
    const char* name;
    http::verb method;
    std::string path;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    int status;
  };
  // Every failure must answer a JSON object with a string message. This covers a missing or bad
  // token, a wrong method, bad UTF-8 inside JSON, and unknown paths under both the API and hub
  // prefixes.
  const std::vector<ecase> cases = {
      {"no token", http::verb::get, "/api/vms", {}, "", 401},
      {"not bearer", http::verb::get, "/api/vms", {{"Authorization", "Basic abc"}}, "", 401},
      {"garbage token", http::verb::get, "/api/vms", {{"Authorization", "Bearer abc.def.ghi"}}, "", 401},
      {"expired token", http::verb::get, "/api/vms", {{"Authorization", "Bearer " + expired}}, "", 401},
      {"unknown subject", http::verb::get, "/api/vms", {{"Authorization", "Bearer " + ghost}}, "", 401},
      {"disabled account", http::verb::get, "/api/vms", {{"Authorization", "Bearer " + disabled}}, "", 401},
      {"unknown api path", http::verb::get, "/api/not-here", {{"Authorization", "Bearer " + token}}, "", 404},
      {"api root", http::verb::get, "/api", {}, "", 404},
      {"unknown hub path", http::verb::get, "/hubs/other", {}, "", 404},
      {"wrong method", http::verb::delete_, "/api/vms", {{"Authorization", "Bearer " + token}}, "", 405},
      {"malformed JSON",
       http::verb::put,
       "/api/tab-permissions/administrator/admin",
       {{"Authorization", "Bearer " + token}},
       "{\"tab\":",
       400},
      {"wrong member type",
       http::verb::put,
       "/api/tab-permissions/administrator/admin",
       {{"Authorization", "Bearer " + token}},
       R"({"tab":1,"level":"None"})",
       400},
      {"empty body", http::verb::post, "/api/auth/login", {}, "", 400},
      {"body is a string", http::verb::post, "/api/auth/login", {}, "\"hello\"", 400},
      {"invalid UTF-8 inside JSON",
       http::verb::post,
       "/api/auth/login",
       {},
       "{\"email\":\"\xff\xfe\",\"password\":\"x\"}",
       400},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto res = fx.call(c.method, c.path, c.body, c.headers).res;
    EXPECT_EQ(res.result_int(), c.status) << res.body();
    EXPECT_NE(res[http::field::content_type].find("application/json"), std::string::npos);
    auto b = service_fixture::body(res);
    ASSERT_TRUE(b.is_object()) << res.body();
    EXPECT_TRUE(b["message"].is_string());
  }
}

// Only exact matches of the two admitted origins pass; another localhost port, the literal null
// origin and an admitted origin with a trailing slash are refused. An admitted preflight gets 204
// with the origin echoed, credentials allowed and the needed request headers listed, and a plain
// call echoes the origin with Vary: Origin. A refused preflight gets 403, and neither answer then
// carries allow-origin or allow-credentials, though the plain call still gets 200.
TEST(Cors, AdmittedOriginsGetCredentialedHeadersAndOthersGetNone) {
  service_fixture fx;
  struct ccase {
    std::string origin;
    bool admitted;
  };
  for (const auto& c : {ccase{own_origin, true}, ccase{"varnelteam://localhost", true},
                        ccase{"http://localhost:5080", false}, ccase{"https://evil.example", false},
                        ccase{"null", false}, ccase{"varnelteam://localhost/", false}}) {
    SCOPED_TRACE(c.origin);
    auto pre = fx.call(http::verb::options, "/api/auth/login", {},
                       {{"Origin", c.origin},
                        {"Access-Control-Request-Method", "POST"},
                        {"Access-Control-Request-Headers", "content-type, x-varnelteam-client"}})
                   .res;
    auto plain = fx.call(http::verb::get, "/api/auth/sso/connections", {}, {{"Origin", c.origin}}).res;
    EXPECT_EQ(plain.result_int(), 200) << "the answer is made; the browser decides who reads it";
    if (c.admitted) {
      EXPECT_EQ(pre.result_int(), 204);
      EXPECT_EQ(pre[http::field::access_control_allow_origin], c.origin);
      EXPECT_EQ(pre[http::field::access_control_allow_credentials], "true");
      auto allowed = std::string{pre[http::field::access_control_allow_headers]};
      for (const char* h : {"Authorization", "Content-Type", "X-VarnelTeam-Client", "x-archive-path",
                            "X-Requested-With", "X-SignalR-User-Agent"})
        EXPECT_NE(allowed.find(h), std::string::npos) << h;
      EXPECT_EQ(plain[http::field::access_control_allow_origin], c.origin);
      EXPECT_EQ(plain[http::field::vary], "Origin");
    } else {
      EXPECT_EQ(pre.result_int(), 403);
      for (const auto& r : {pre, plain}) {
        EXPECT_EQ(r.find(http::field::access_control_allow_origin), r.end());
        EXPECT_EQ(r.find(http::field::access_control_allow_credentials), r.end());
      }
    }
  }
}

// A fault applies only to the next count calls on its own path: here two 503s with the given body,
// then normal answers. Without a body, the service writes its own JSON message.
TEST(TestControl, InjectedStatusesTruncationAndLatencyApplyToTheNamedPathOnly) {
  service_fixture fx;
  auto token = fx.sign_in("super@example.test", "super-pw");
  ASSERT_EQ(
      fx.call(
            http::verb::post, "/__test/fault",
            R"({"path":"/api/vms","count":2,"status":503,"body":{"message":"Down for maintenance.","code":"maintenance"}})")
          .res.result_int(),
      204);
  for (int i = 0; i < 2; ++i) {
    auto res = fx.get("/api/vms", token);
    EXPECT_EQ(res.result_int(), 503);
    EXPECT_EQ(service_fixture::body(res)["code"], "maintenance");
  }
  EXPECT_EQ(fx.get("/api/vms", token).result_int(), 200) << "only the next two calls";

  fx.call(http::verb::post, "/__test/fault", R"({"path":"/api/varneldns/status","count":1,"status":500})");
  auto plain = fx.get("/api/varneldns/status", token);
  EXPECT_EQ(plain.result_int(), 500);
  EXPECT_TRUE(service_fixture::body(plain)["message"].is_string());

  // A truncated answer declares a content length longer than the body it sends, cannot be parsed,
  // and closes the connection afterwards.
  fx.call(http::verb::post, "/__test/fault", R"({"path":"/api/vms","count":1,"truncate":true})");
  auto cut = fx.call(http::verb::get, "/api/vms", {}, {{"Authorization", "Bearer " + token}});
  EXPECT_TRUE(cut.close_after);
  EXPECT_EQ(cut.res.result_int(), 200);
  EXPECT_LT(cut.res.body().size(), std::stoul(std::string{cut.res[http::field::content_length]}));
  EXPECT_TRUE(service_fixture::body(cut.res).is_discarded());

  // The injected latency shows up as the delay the fixture reports, and only on the named path.
  fx.call(http::verb::post, "/__test/latency", R"({"path":"/api/vms","ms":750})");
  EXPECT_EQ(fx.call(http::verb::get, "/api/vms", {}, {{"Authorization", "Bearer " + token}}).delay,
            milliseconds(750));
  EXPECT_EQ(
      fx.call(http::verb::get, "/api/varneldns/status", {}, {{"Authorization", "Bearer " + token}}).delay,
      milliseconds(0));

  // These fault bodies are refused: a path without a leading slash, a path with a query, a
  // negative count, a status below the valid range, and a fault with neither a status nor
  // truncate.
  for (const char* bad :
       {R"({"path":"api/vms","count":1,"status":500})", R"({"path":"/api/vms","count":-1,"status":500})",
        R"({"path":"/api/vms","count":1,"status":99})", R"({"path":"/api/vms","count":1})",
        R"({"path":"/api/vms?x=1","count":1,"status":500})"})
    EXPECT_EQ(fx.call(http::verb::post, "/__test/fault", bad).res.result_int(), 400) << bad;
}

// The request log counts calls by path with the query stripped. The fixture's sign-in counts once
// for the login path, control calls are not counted, and DELETE empties the log. Reset then
// restores the seeded fleet, runs each reset hook once and clears pending faults: five faults were
// queued, yet the next call succeeds.
TEST(TestControl, RequestLogCountsCallsPerPathAndResetRestoresTheSeed) {
  service_fixture fx;
  auto token = fx.sign_in("super@example.test", "super-pw");
  auto count = [&](const std::string& path) {
    // Control routes are called here without a token.
    return service_fixture::body(fx.get("/__test/requests?path=" + path))["count"].get<int>();
  };
  EXPECT_EQ(count("/api/vms"), 0);
  fx.get("/api/vms?page=1", token);
  fx.get("/api/vms?page=2", token);
  EXPECT_EQ(count("/api/vms"), 2) << "the query is not part of the path";
  EXPECT_EQ(count("/api/auth/login"), 1);
  EXPECT_EQ(count("/__test/requests"), 0) << "control calls are not counted";
  fx.call(http::verb::delete_, "/__test/requests");
  EXPECT_EQ(count("/api/vms"), 0);

  auto id = fx.state->fleet.ids()[0];
  auto before = to_json(*fx.state->fleet.get(id));
  fx.state->fleet.update_status(id, "Error", std::nullopt);
  fx.call(http::verb::post, "/__test/fault", R"({"path":"/api/vms","count":5,"status":500})");
  int hooks = 0;
  fx.state->reset_hooks.push_back([&] { ++hooks; });
  EXPECT_EQ(fx.call(http::verb::post, "/__test/reset").res.result_int(), 204);
  EXPECT_EQ(hooks, 1);
  auto after = to_json(*fx.state->fleet.get(id));
  EXPECT_EQ(after["status"], before["status"]);
  EXPECT_EQ(fx.get("/api/vms", token).result_int(), 200) << "the injected faults are gone";
}

TEST(TestControl, AbsentWithoutTheSwitch) {
  // The second constructor argument turns the control routes off, so they answer 404.
  service_fixture fx{10, false};
  auto res = fx.call(http::verb::post, "/__test/reset").res;
  EXPECT_EQ(res.result_int(), 404);
}
}  // namespace
}  // namespace vt::demo::testing
