// Held installs and file transfers: the timers on an injected clock, decisions
// only on waiting requests, who may decide, and the software lists.
#include "service_fixture.hpp"
#include "state/approval_store.hpp"

#include <gtest/gtest.h>

#include <set>

namespace vt::demo::testing {
namespace {
using json = nlohmann::json;
using namespace std::chrono;

const system_clock::time_point start{seconds{1'800'000'000}};

audit_filter event_filter(std::string type) {
  audit_filter f;
  f.event_type = std::move(type);
  return f;
}

// A store on a clock the test moves.
struct clocked_store {
  system_clock::time_point now = start;
  audit_store audit{7};
  // The clock lambda captures `this` and reads `now` on every call, so advancing `now` moves the
  // store's time with no other call. Because of that capture a copy of this struct would still
  // read the original's `now`, so each case builds its own. `audit` is declared before `store` so
  // it is constructed before the store takes it.
  approval_store store{7, audit, [this] { return now; }};

  // Backdates the creation time by `ago`, so a request can start partway through its timeout; ids
  // come from the counter shared with `file`, so every id in one store differs.
  install_request held(const std::string& vm, minutes ago) {
    install_request r;
    r.id = "i-" + std::to_string(++next);
    r.vm_id = vm;
    r.process_name = "Setup.exe";
    r.created = now - ago;
    return store.add_install(r);
  }
  // Any status other than pending also gets a decision time, which lets a file be seeded as
  // already approved, denied, sent or expired without going through the store's decision calls.
  transfer_request file(const std::string& vm, transfer_status status = transfer_status::pending) {
    transfer_request t;
    t.id = "t-" + std::to_string(++next);
    t.vm_id = vm;
    t.status = status;
    t.file_name = "a.zip";
    t.created = now;
    if (status != transfer_status::pending) t.decided = now;
    return store.add_transfer(t);
  }
  // Reads through the full listing, and the timer test moves only `now` between two reads, so it
  // relies on this listing reflecting timeouts already due at the store's clock. An unknown id
  // records a failure but returns pending so the case can go on.
  install_status status_of(const std::string& id) {
    for (const auto& r : store.installs(std::nullopt, std::nullopt))
      if (r.id == id) return r.status;
    ADD_FAILURE() << "no install " << id;
    return install_status::pending;
  }
  transfer_status transfer_of(const std::string& id) {
    for (const auto& t : store.transfers(std::nullopt, std::nullopt))
      if (t.id == id) return t.status;
    ADD_FAILURE() << "no transfer " << id;
    return transfer_status::pending;
  }
  // Declared last but only read by the member functions, so its place in the initialisation order
  // does not matter.
  int next = 0;
};

// Each case builds a fresh store, so no timeout or clock change leaks between cases.
TEST(ApprovalTimers, AHeldInstallIsDeniedOnlyOnceItsTimeoutHasPassed) {
  struct timer_case {
    int timeout_minutes;
    minutes held_ago;
    minutes clock_moves;
    install_status expected;
  };
  // Denial happens at exactly the timeout: for a 30-minute timeout held 20 minutes ago, +9 makes
  // 29 minutes and stays pending, while +10 makes 30 and is auto-denied.
  const std::vector<timer_case> cases = {
      {30, minutes{0}, minutes{29}, install_status::pending},
      {30, minutes{0}, minutes{30}, install_status::auto_denied},
      {30, minutes{20}, minutes{9}, install_status::pending},
      {30, minutes{20}, minutes{10}, install_status::auto_denied},
      {5, minutes{0}, minutes{4}, install_status::pending},
      {5, minutes{0}, minutes{6}, install_status::auto_denied},
      {120, minutes{90}, minutes{29}, install_status::pending},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.timeout_minutes) + " min timeout, held " +
                 std::to_string(c.held_ago.count()) + " min ago, clock +" +
                 std::to_string(c.clock_moves.count()));
    clocked_store s;
    s.store.set_timeout_minutes(c.timeout_minutes);
    auto r = s.held("vm-1", c.held_ago);
    // Checked before the clock moves, so a request created partway through its timeout is not
    // already due at creation.
    EXPECT_EQ(s.status_of(r.id), install_status::pending);
    s.now += c.clock_moves;
    EXPECT_EQ(s.status_of(r.id), c.expected);
    auto events = s.audit.query(event_filter("InstallRequestAutoDenied"));
    EXPECT_EQ(events.total_count, c.expected == install_status::auto_denied ? 1u : 0u);
    if (events.total_count == 1) {
      // The event carries the due time, not the time of the read: with a 5-minute timeout and the
      // clock moved 6 minutes, the event is stamped at creation plus 5, one minute before `now`.
      EXPECT_EQ(events.items[0].when, r.created + minutes(c.timeout_minutes)) << "stamped when it fell due";
      EXPECT_EQ(events.items[0].vm_id, "vm-1");
    }
  }
}

TEST(ApprovalTimers, RunningTheTimersLaterDeniesWhatIsDueThenAndNothingTwice) {
  clocked_store s;
  auto early = s.held("vm-1", minutes{25});
  auto late = s.held("vm-2", minutes{1});
  // The run takes an explicit instant instead of the store clock: at `now` + 10 the early hold is
  // 35 minutes old and the late one 11, and only the early one is past the default timeout.
  auto run = s.store.run_timers(s.now + minutes{10});
  EXPECT_EQ(run.auto_denied, 1u);
  EXPECT_EQ(s.status_of(early.id), install_status::auto_denied);
  EXPECT_EQ(s.status_of(late.id), install_status::pending);
  // A second run at the same instant finds nothing new, so an auto-denial is neither counted nor
  // applied twice.
  EXPECT_EQ(s.store.run_timers(s.now + minutes{10}).auto_denied, 0u);
}

TEST(ApprovalTimers, AnApprovedFileExpiresTwentyFourHoursAfterApprovalUnlessSent) {
  struct expiry_case {
    const char* name;
    bool approve;
    bool sent;
    hours wait;
    minutes extra;
    transfer_status expected;
  };
  // The day is counted from the decision, not from creation: approved at +2 h, a further 23 h 59 m
  // keeps it approved and 24 h expires it; a sent or denied file keeps its status.
  const std::vector<expiry_case> cases = {
      {"approved, a minute short of a day", true, false, hours{23}, minutes{59}, transfer_status::approved},
      {"approved, a day later", true, false, hours{24}, minutes{0}, transfer_status::expired},
      {"approved and sent, days later", true, true, hours{72}, minutes{0}, transfer_status::used},
      {"denied, days later", false, false, hours{72}, minutes{0}, transfer_status::denied},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clocked_store s;
    auto t = s.file("vm-1");
    s.now += hours{2};  // the decision comes later than the hold: the day runs from the decision
    ASSERT_TRUE(s.store.decide_transfer(t.id, c.approve));
    if (c.sent) {
      ASSERT_TRUE(s.store.mark_sent(t.id));
    }
    s.now += c.wait + c.extra;
    EXPECT_EQ(s.transfer_of(t.id), c.expected);
  }
  // A file that is never decided is the case the expiry rule leaves out; thirty days later it is
  // still pending.
  clocked_store s;
  auto waiting = s.file("vm-1");
  s.now += hours{24 * 30};
  EXPECT_EQ(s.transfer_of(waiting.id), transfer_status::pending) << "a waiting file never expires by itself";
}

// Every refusal is tried with both approve and deny, and both must give the same code and text.
TEST(ApprovalDecisions, OnlyAWaitingRequestCanBeDecidedAndEachRefusalSaysWhy) {
  struct refusal_case {
    const char* name;
    std::function<std::string(clocked_store&)> make;  // the request's id
    bool install;
    int status;
    std::string message;
  };
  auto decided_install = [](bool approve) {
    return [approve](clocked_store& s) {
      auto id = s.held("vm-1", minutes{1}).id;
      EXPECT_TRUE(s.store.decide_install(id, approve));
      return id;
    };
  };
  auto file_in = [](transfer_status status) {
    return [status](clocked_store& s) { return s.file("vm-1", status).id; };
  };
  const std::vector<refusal_case> cases = {
      {"approved install", decided_install(true), true, 409, "This install was already approved."},
      {"denied install", decided_install(false), true, 409, "This install was already denied."},
      {"auto-denied install",
       [](clocked_store& s) {
         auto id = s.held("vm-1", minutes{1}).id;
         // Forty minutes on, the 1-minute-old hold is 41 minutes old, so the decision call itself
         // must find it auto-denied by the default timeout.
         s.now += minutes{40};
         return id;
       },
       true, 409, "This install was denied automatically: no one decided within the approval timeout."},
      {"unknown install", [](clocked_store&) { return std::string{"nope"}; }, true, 404,
       "No install request has this id."},
      {"approved file", file_in(transfer_status::approved), false, 409, "This file was already approved."},
      {"denied file", file_in(transfer_status::denied), false, 409, "This file was already denied."},
      {"sent file", file_in(transfer_status::used), false, 409, "This file was already sent."},
      {"expired file", file_in(transfer_status::expired), false, 409, "This file's approval has expired."},
      {"unknown file", [](clocked_store&) { return std::string{"nope"}; }, false, 404,
       "No file-transfer request has this id."},
  };
  for (const auto& c : cases) {
    for (bool approve : {true, false}) {
      SCOPED_TRACE(std::string{c.name} + (approve ? ", approve" : ", deny"));
      clocked_store s;
      auto id = c.make(s);
      // Each case is built so the decision fails, and the refusal carries an HTTP-style status and
      // the message the routes pass on.
      auto refusal = c.install ? s.store.decide_install(id, approve).error()
                               : s.store.decide_transfer(id, approve).error();
      EXPECT_EQ(refusal.status, c.status);
      EXPECT_EQ(refusal.message, c.message);
    }
  }
}

// If the waiting list is empty the expectation fails and an empty id comes back, so the later
// route call fails its status assertion instead of crashing on `list[0]`.
std::string first_pending_install(service_fixture& fx, const std::string& token) {
  auto list = service_fixture::body(fx.get("/api/install-requests/pending", token));
  EXPECT_FALSE(list.empty());
  return list.empty() ? std::string{} : list[0]["id"].get<std::string>();
}

TEST(ApprovalRoutes, DecisionsNeedAManagerWithAWritableMachinesTab) {
  struct who_case {
    const char* who;
    const char* password;
    const char* level;  // of the VirtualMachines tab
    int status;
  };
  // A writable tab is needed even by super, and monitor is refused even with a writable tab, so
  // both the level and the role are checked.
  const std::vector<who_case> cases = {
      {"super", "super-pw", "ReadWrite", 200},     {"admin", "admin-pw", "ReadWrite", 200},
      {"admin", "admin-pw", "ReadOnly", 403},      {"super", "super-pw", "ReadOnly", 403},
      {"monitor", "monitor-pw", "ReadWrite", 403},
  };
  for (const auto& c : cases) {
    for (const char* verb : {"approve", "deny"}) {
      SCOPED_TRACE(std::string{c.who} + " " + c.level + " " + verb);
      // A fresh fixture per case and verb keeps the permission change and the decision from
      // leaking into the next run.
      service_fixture fx;
      auto super = fx.sign_in("super@example.test", "super-pw");
      auto set = fx.call(http::verb::put, std::string{"/api/tab-permissions/administrator/"} + c.who,
                         json{{"tab", "VirtualMachines"}, {"level", c.level}}.dump(),
                         {{"Authorization", "Bearer " + super}})
                     .res;
      ASSERT_EQ(set.result_int(), 200) << set.body();
      // Signed in only after the level is set, so the token is issued under the new permission.
      auto token = fx.sign_in(std::string{c.who} + "@example.test", c.password);
      auto id = first_pending_install(fx, super);
      // The audit size taken here shows that a refused decision writes no audit event at all.
      auto before = fx.state->audit.size();
      auto res = fx.call(http::verb::post, "/api/install-requests/" + id + "/" + verb, {},
                         {{"Authorization", "Bearer " + token}})
                     .res;
      ASSERT_EQ(res.result_int(), c.status) << res.body();
      if (c.status != 200) {
        EXPECT_EQ(fx.state->audit.size(), before);
        continue;
      }
      EXPECT_EQ(service_fixture::body(res)["status"], std::string{verb} == "approve" ? "Approved" : "Denied");
      auto events = fx.state->audit.query(
          event_filter(std::string{verb} == "approve" ? "InstallRequestApproved" : "InstallRequestDenied"));
      ASSERT_EQ(events.total_count, 1u);
      // The event names the signed-in user, not super, who changed the permission.
      EXPECT_EQ(events.items[0].actor_id, c.who);
      for (const auto& r : service_fixture::body(fx.get("/api/install-requests/pending", super)))
        EXPECT_NE(r["id"], id) << "a decided install leaves the waiting list";
    }
  }
}

// The test hook seeds an install held 31 minutes ago, already past the fixture's timeout, so the
// first approve call must find it auto-denied.
TEST(ApprovalRoutes, AnAutoDeniedInstallAnswers409WithTheServiceText) {
  service_fixture fx;
  auto token = fx.sign_in("super@example.test", "super-pw");
  auto vm = fx.state->fleet.at(1)->id;
  auto made =
      fx.call(http::verb::post, "/__test/approvals/install-requests",
              json{{"virtualMachineId", vm}, {"processName", "Late.exe"}, {"heldMinutesAgo", 31}}.dump())
          .res;
  ASSERT_EQ(made.result_int(), 201) << made.body();
  auto id = service_fixture::body(made)["id"].get<std::string>();
  auto res = fx.call(http::verb::post, "/api/install-requests/" + id + "/approve", {},
                     {{"Authorization", "Bearer " + token}})
                 .res;
  ASSERT_EQ(res.result_int(), 409);
  EXPECT_EQ(service_fixture::body(res)["message"],
            "This install was denied automatically: no one decided within the approval timeout.");
  // The filtered VM listing must leave the auto-denied request out, and a status value it does not
  // accept answers 400 instead of an empty list.
  auto of_vm = service_fixture::body(fx.get("/api/vms/" + vm + "/install-requests?status=Pending", token));
  for (const auto& r : of_vm) EXPECT_NE(r["id"], id);
  EXPECT_EQ(fx.get("/api/vms/" + vm + "/install-requests?status=Maybe", token).result_int(), 400);
  // One event in total after the approve attempt and both listings, so noticing the same timeout
  // again adds no second event.
  EXPECT_EQ(fx.state->audit.query(event_filter("InstallRequestAutoDenied")).total_count, 1u);
}

// Unknown machine ids on each listing route and unknown request ids on both decision routes must
// all answer 404.
TEST(ApprovalRoutes, UnknownMachinesAndRequestsAnswer404) {
  service_fixture fx;
  auto token = fx.sign_in("super@example.test", "super-pw");
  for (const char* path :
       {"/api/vms/nope/software", "/api/vms/nope/software/daily",
        "/api/vms/nope/install-requests?status=Pending", "/api/vms/nope/file-transfer-requests"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(fx.get(path, token).result_int(), 404);
  }
  for (const char* path : {"/api/install-requests/nope/approve", "/api/file-transfer-requests/nope/deny"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(fx.call(http::verb::post, path, {}, {{"Authorization", "Bearer " + token}}).res.result_int(),
              404);
  }
}

TEST(ApprovalRoutes, ApprovingAFileAnswersTheUpdatedRequestAndADeletedMachineForgetsItAll) {
  service_fixture fx;
  auto token = fx.sign_in("super@example.test", "super-pw");
  auto pending = service_fixture::body(fx.get("/api/file-transfer-requests/pending", token));
  ASSERT_FALSE(pending.empty());
  auto vm = pending[0]["virtualMachineId"].get<std::string>();
  auto id = pending[0]["id"].get<std::string>();
  auto res = fx.call(http::verb::post, "/api/file-transfer-requests/" + id + "/approve", {},
                     {{"Authorization", "Bearer " + token}})
                 .res;
  ASSERT_EQ(res.result_int(), 200);
  auto answer = service_fixture::body(res);
  EXPECT_EQ(answer["status"], "Approved");
  // The approve answer is the whole updated request, so its hash matches what the waiting list
  // showed.
  EXPECT_EQ(answer["sha256"], pending[0]["sha256"]);
  EXPECT_EQ(fx.state->audit.query(event_filter("FileTransferApproved")).total_count, 1u);
  // The test hook stands in for the machine sending the file and moves it to Used.
  auto sent = fx.call(http::verb::post, "/__test/approvals/file-transfer-requests/" + id + "/sent").res;
  EXPECT_EQ(service_fixture::body(sent)["status"], "Used");

  // Asserted non-empty first, so the empty lists after the delete show removal rather than a
  // machine that never had any.
  ASSERT_FALSE(service_fixture::body(fx.get("/api/vms/" + vm + "/software", token)).empty());
  ASSERT_TRUE(fx.state->delete_machine(vm));
  EXPECT_TRUE(fx.state->approvals.transfers(vm, std::nullopt).empty());
  EXPECT_TRUE(fx.state->approvals.software(vm).empty());
}

TEST(InstalledSoftware, TheDailyReportListsWhatCameAfterTheBaselineOrWentToday) {
  struct app_case {
    const char* name;
    bool from_baseline;
    hours first_seen_ago;
    std::optional<hours> removed_ago;
    bool installed_today, removed_today;
  };
  // `start` is 08:00 UTC: 3 hours ago is today, 10 hours ago is yesterday.
  const std::vector<app_case> cases = {
      {"baseline", true, hours{24 * 90}, std::nullopt, false, false},
      {"new this morning", false, hours{3}, std::nullopt, true, false},
      {"new yesterday", false, hours{10}, std::nullopt, false, false},
      {"baseline removed today", true, hours{24 * 90}, hours{1}, false, true},
      {"removed yesterday", true, hours{24 * 90}, hours{10}, false, false},
      {"came and went today", false, hours{3}, hours{1}, false, true},
  };
  std::vector<installed_app> apps;
  for (const auto& c : cases) {
    installed_app a;
    a.id = c.name;
    a.name = c.name;
    a.first_seen = start - c.first_seen_ago;
    a.from_baseline = c.from_baseline;
    if (c.removed_ago) a.removed = start - *c.removed_ago;
    apps.push_back(a);
  }
  // The cases assume `start` is at 08:00 UTC; this guard fails loudly if `start` changes instead
  // of letting the today and yesterday cases quietly swap.
  ASSERT_EQ(format_utc(start).substr(11, 2), "08");
  auto report = daily_software_report(apps, start);
  // The report date is the UTC date part of the instant passed in.
  EXPECT_EQ(report["date"], format_utc(start).substr(0, 10));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Looks an app up by name in one of the report's two arrays.
    auto listed = [&](const char* list) {
      return std::ranges::any_of(report[list], [&](const json& e) { return e["name"] == c.name; });
    };
    // An app that came and went today appears only under removed, and anything from yesterday or
    // before appears in neither list.
    EXPECT_EQ(listed("installed"), c.installed_today);
    EXPECT_EQ(listed("removed"), c.removed_today);
  }
}

TEST(InstalledSoftware, AGeneratedListHasABaselineNewcomersAndRemovalsInOrder) {
  auto apps = generate_installed_apps(42, 2000, start);
  ASSERT_EQ(apps.size(), 2000u);
  std::size_t baseline = 0, recent = 0, removed = 0;
  std::set<std::string> ids;
  for (const auto& a : apps) {
    ids.insert(a.id);
    EXPECT_FALSE(a.name.empty());
    if (a.from_baseline) {
      ++baseline;
      // Baseline apps share one first-seen time: `start` floored to the minute, less 90 days.
      EXPECT_EQ(a.first_seen, floor<minutes>(start) - days{90});
    } else {
      EXPECT_LT(a.first_seen, start);
      // The bool adds 0 or 1, counting newcomers first seen within the last 36 hours.
      recent += start - a.first_seen < hours{36};
    }
    if (a.removed) {
      ++removed;
      EXPECT_GT(*a.removed, a.first_seen);
      EXPECT_LE(*a.removed, start);
    }
  }
  EXPECT_EQ(ids.size(), apps.size()) << "ids are unique";
  EXPECT_GT(baseline, apps.size() / 2);
  EXPECT_GT(recent, 0u);
  EXPECT_GT(removed, 0u);
  // Baseline plus recent falling short of the total proves some newcomers are older than 36 hours.
  EXPECT_LT(baseline + recent, apps.size()) << "some came after the baseline, longer ago";
}
}  // namespace
}  // namespace vt::demo::testing
