// The employee portal's calls that reach into the hub: breaks taken from the portal
// (one at a time, told to the consoles, counted in the break summary) and consents that
// narrow what the machine's next live view may do.
#include "viewing_fixture.hpp"

#include <gtest/gtest.h>

namespace vt::demo::testing {
namespace {

// Every case logs in the seeded employee and connects a console as admin, whose received messages
// collect the hub's broadcasts.
struct portal_hub_fixture : viewing_fixture {
  portal_hub_fixture() {
    hub->breaks().clear();                // the tests place their own breaks
    own_vm = svc.state->fleet.at(0)->id;  // the seeded employee's machine
    // The employee's machine is set Online before any ticket is asked for it.
    svc.state->fleet.update_status(own_vm, "Online", std::nullopt);
    // EXPECT rather than ASSERT lets the constructor finish on a failed login; later calls then
    // fail with a token that is not valid.
    auto res = post("/api/employee/auth/login", {{"email", "emp@example.test"}, {"password", "emp-pw"}});
    EXPECT_EQ(res.result_int(), 200) << res.body();
    employee = service_fixture::body(res)["accessToken"].get<std::string>();
    console = connect("console-1", admin);
  }
  // Sends PUT with the employee's bearer token, which the consent calls need.
  response put(const std::string& target, const json& body) {
    return svc.call(http::verb::put, target, body.dump(), {{"Authorization", "Bearer " + employee}}).res;
  }
  // Finds the own machine in the admin's break summary, or returns null when it has no entry.
  json break_entry() {
    auto res = svc.get("/api/breaks/summary", admin);
    EXPECT_EQ(res.result_int(), 200) << res.body();
    auto list = service_fixture::body(res);
    for (const auto& e : list)
      if (e["virtualMachineId"] == own_vm) return e;
    return nullptr;
  }
  // Collects the first argument of every BreakChanged broadcast, in arrival order.
  std::vector<json> break_events() const {
    std::vector<json> out;
    for (const auto& [target, args] : console->received)
      if (target == "BreakChanged") out.push_back(args[0]);
    return out;
  }

  std::string own_vm, employee;
  std::shared_ptr<fake_peer> console;
};

struct planned_case {
  const char* name;
  // A null planned value leaves plannedDurationSeconds out of the body entirely.
  json planned;
  int status;
};

class break_lengths : public portal_hub_fixture, public ::testing::WithParamInterface<planned_case> {};

// Accepted lengths run from 60 to 14400 s, both inclusive. A number sent as text is refused, and
// so is a missing length.
TEST_P(break_lengths, a_break_is_planned_for_one_to_240_minutes) {
  json body{{"reason", nullptr}};
  if (!GetParam().planned.is_null()) body["plannedDurationSeconds"] = GetParam().planned;
  auto res = post("/api/employee/breaks/start", body, employee);
  EXPECT_EQ(res.result_int(), GetParam().status) << res.body();
  // The book shows a break only when the start answered 200.
  EXPECT_EQ(hub->breaks().on_break(own_vm), GetParam().status == 200);
}

INSTANTIATE_TEST_SUITE_P(EmployeeBreaks, break_lengths,
                         ::testing::Values(planned_case{"fifty_nine_seconds", 59, 400},
                                           planned_case{"one_minute", 60, 200},
                                           planned_case{"four_hours", 14400, 200},
                                           planned_case{"four_hours_and_a_second", 14401, 400},
                                           planned_case{"as_text", "900", 400},
                                           planned_case{"missing", nullptr, 400}),
                         [](const auto& info) { return std::string{info.param.name}; });

TEST_F(portal_hub_fixture, one_break_at_a_time_told_to_the_consoles_and_counted_in_the_summary) {
  // With no break running, "active" answers 204 and "end" answers 409.
  EXPECT_EQ(svc.get("/api/employee/breaks/active", employee).result_int(), 204);
  EXPECT_EQ(post("/api/employee/breaks/end", nullptr, employee).result_int(), 409);

  auto started =
      post("/api/employee/breaks/start", {{"plannedDurationSeconds", 900}, {"reason", nullptr}}, employee);
  ASSERT_EQ(started.result_int(), 200) << started.body();
  auto record = service_fixture::body(started);
  EXPECT_EQ(record["plannedDurationSeconds"], 900);
  EXPECT_TRUE(record["endedUtc"].is_null());
  // startedUtc comes from the fixture's clock svc.now, not from wall time.
  EXPECT_EQ(record["startedUtc"], format_utc(svc.now));
  auto again = post("/api/employee/breaks/start", {{"plannedDurationSeconds", 300}}, employee);
  EXPECT_EQ(again.result_int(), 409);
  EXPECT_EQ(service_fixture::body(again)["message"], "You are already on a break.");

  auto active = svc.get("/api/employee/breaks/active", employee);
  ASSERT_EQ(active.result_int(), 200);
  EXPECT_EQ(service_fixture::body(active)["startedUtc"], record["startedUtc"]);
  auto during = break_entry();
  ASSERT_FALSE(during.is_null());
  EXPECT_EQ(during["onBreak"], true);
  EXPECT_EQ(during["activeBreakPlannedSeconds"], 900);

  // Moving the fake clock on by 10 minutes makes the elapsed time, and the summary total, 600 s.
  svc.now += std::chrono::minutes{10};
  auto ended = post("/api/employee/breaks/end", nullptr, employee);
  ASSERT_EQ(ended.result_int(), 200) << ended.body();
  EXPECT_EQ(service_fixture::body(ended)["endedUtc"], format_utc(svc.now));
  EXPECT_EQ(post("/api/employee/breaks/end", nullptr, employee).result_int(), 409);
  EXPECT_EQ(svc.get("/api/employee/breaks/active", employee).result_int(), 204);
  auto after = break_entry();
  EXPECT_EQ(after["onBreak"], false);
  EXPECT_EQ(after["breakCount"], 1);
  EXPECT_EQ(after["totalBreakSeconds"], 600);

  auto events = break_events();
  // Exactly two broadcasts: the refused second start sent none.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0]["kind"], "Started");
  EXPECT_EQ(events[1]["kind"], "Ended");
  for (const auto& e : events) {
    EXPECT_EQ(e["virtualMachineId"], own_vm);
    // who carries the employee's display name.
    EXPECT_EQ(e["who"], "Zoë Müller");
  }
  EXPECT_EQ(events[1]["elapsedSeconds"], 600);
}

struct consent_case {
  const char* name;
  bool audio, remote_control, microphone;  // consents granted
  // An empty object leaves the machine's own flags untouched.
  json machine_flags;                      // test control's flags of the machine, {} for the defaults
  bool audio_permitted, remote_control_permitted, microphone_permitted;
};

class consent_narrowing : public portal_hub_fixture, public ::testing::WithParamInterface<consent_case> {};

TEST_P(consent_narrowing, the_next_ticket_allows_only_what_the_employee_consented_to) {
  const auto& c = GetParam();
  const std::pair<const char*, bool> consents[] = {
      {"audio", c.audio}, {"remote-control", c.remote_control}, {"microphone", c.microphone}};
  // All three consents are put explicitly, granted or not, so each case sets the whole set.
  for (const auto& [kind, granted] : consents)
    ASSERT_EQ(put(std::string{"/api/employee/consent/"} + kind, {{"granted", granted}}).result_int(), 200);
  if (!c.machine_flags.empty()) {
    // The test-control endpoint answers 204 when it sets the flags.
    ASSERT_EQ(post("/__test/viewing/vms/" + own_vm + "/permissions", c.machine_flags).result_int(), 204);
  }

  // Each permission is granted only when both the consent and the machine flag allow it. The last
  // case shows the machine's audio false winning over a granted consent.
  auto t = ticket(admin, own_vm);
  EXPECT_EQ(t["audioPermitted"], c.audio_permitted);
  EXPECT_EQ(t["remoteControlPermitted"], c.remote_control_permitted);
  EXPECT_EQ(t["microphonePermitted"], c.microphone_permitted);
  EXPECT_EQ(t["twoWayChat"], true);  // the owner's alone: no consent asked

  // The ticket recorded on the portal side must have the same session id and the same narrowed
  // flags.
  auto latest = svc.get("/__test/portal/tickets/latest?vmId=" + own_vm);
  ASSERT_EQ(latest.result_int(), 200);
  auto seen = service_fixture::body(latest);
  EXPECT_EQ(seen["viewingSessionId"], t["viewingSessionId"]);
  EXPECT_EQ(seen["audioPermitted"], c.audio_permitted);
  EXPECT_EQ(seen["remoteControlPermitted"], c.remote_control_permitted);
  EXPECT_EQ(seen["microphonePermitted"], c.microphone_permitted);
}

INSTANTIATE_TEST_SUITE_P(
    EmployeeConsents, consent_narrowing,
    ::testing::Values(consent_case{"none", false, false, false, json::object(), false, false, false},
                      consent_case{"audio_only", true, false, false, json::object(), true, false, false},
                      consent_case{"remote_control_only", false, true, false, json::object(), false, true,
                                   false},
                      consent_case{"microphone_only", false, false, true, json::object(), false, false, true},
                      consent_case{"all", true, true, true, json::object(), true, true, true},
                      consent_case{"all_but_the_machine_allows_no_audio", true, true, true,
                                   json{{"audioPermitted", false}}, false, true, true}),
    [](const auto& info) { return std::string{info.param.name}; });

TEST_F(portal_hub_fixture, a_consent_change_is_audited_and_the_next_ticket_follows_it) {
  // Withdrawing first makes the following grant a real change, to be audited.
  ASSERT_EQ(put("/api/employee/consent/remote-control", {{"granted", false}}).result_int(), 200);
  auto granted = put("/api/employee/consent/remote-control", {{"granted", true}});
  ASSERT_EQ(granted.result_int(), 200) << granted.body();
  // The grant is stamped with the fake clock, while the audio consent keeps its seeded time.
  EXPECT_EQ(service_fixture::body(granted)["remoteControlConsentGrantedUtc"], format_utc(svc.now));
  EXPECT_EQ(service_fixture::body(granted)["audioConsentGrantedUtc"], "2024-06-03T09:12:00.000Z");
  EXPECT_EQ(ticket(admin, own_vm)["remoteControlPermitted"], true);

  auto withdrawn = put("/api/employee/consent/remote-control", {{"granted", false}});
  EXPECT_TRUE(service_fixture::body(withdrawn)["remoteControlConsentGrantedUtc"].is_null());
  EXPECT_EQ(ticket(admin, own_vm)["remoteControlPermitted"], false);
  EXPECT_EQ(service_fixture::body(
                svc.get("/__test/portal/tickets/latest?vmId=" + own_vm))["remoteControlPermitted"],
            false);

  auto trail = service_fixture::body(
      svc.get("/api/audit-events?virtualMachineId=" + own_vm + "&search=consent=remote-control", super));
  std::vector<std::string> types;
  for (const auto& e : trail["items"]) types.push_back(e["eventType"].get<std::string>());
  // The trail lists the three remote-control changes in the order they were made.
  EXPECT_EQ(types, (std::vector<std::string>{"ConsentWithdrawn", "ConsentGranted", "ConsentWithdrawn"}));

  // An unknown consent kind answers 404, and a granted value that is not boolean answers 400.
  EXPECT_EQ(put("/api/employee/consent/webcam", {{"granted", true}}).result_int(), 404);
  EXPECT_EQ(put("/api/employee/consent/audio", {{"granted", "yes"}}).result_int(), 400);
}

TEST_F(portal_hub_fixture, a_machine_without_an_employee_account_keeps_its_flags) {
  std::string other;
  for (const auto& vm : svc.state->fleet.snapshot())
    if (!vm.employee_account_id && vm.status == "Online") other = vm.id;
  ASSERT_FALSE(other.empty());
  auto t = ticket(admin, other);
  // With no consents to narrow them, all three flags stay true.
  EXPECT_EQ(t["audioPermitted"], true);
  EXPECT_EQ(t["remoteControlPermitted"], true);
  EXPECT_EQ(t["microphonePermitted"], true);
  EXPECT_EQ(svc.get("/__test/portal/tickets/latest?vmId=no-such-machine").result_int(), 404);
}
}  // namespace
}  // namespace vt::demo::testing
