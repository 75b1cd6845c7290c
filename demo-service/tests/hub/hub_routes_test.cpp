// Negotiation, the break summary and the hub's test-control routes, driven through
// the service's dispatcher without sockets.
#include "hub/hub_service.hpp"

#include "../unit/service_fixture.hpp"
#include "auth/jwt.hpp"

#include <gtest/gtest.h>

namespace vt::demo {
namespace {
using json = nlohmann::json;
using namespace std::chrono;
using namespace std::chrono_literals;
using vt::demo::testing::service_fixture;

// Builds the service with the hub registered on it. The same test_control flag goes to both, and
// false removes the /__test/hub routes, as without_test_control shows.
struct hub_fixture : ::testing::Test {
  explicit hub_fixture(bool test_control = true) : svc(40, test_control) {
    hub = register_hub(svc.ctx, *svc.state, ioc, hub_options{7, false, 1000ms}, test_control);
    // Reset restores seeded running breaks (two of them, per
    // reset_to_the_seed_starts_the_breaks_over), so they are cleared here to keep summaries
    // limited to what each test adds.
    hub->breaks().clear();  // the tests place their own breaks
  }

  // Sends a POST through the dispatcher and adds a bearer header only when a token is given.
  response post(std::string target, std::string body = {}, const std::string& token = {}) {
    std::vector<std::pair<std::string, std::string>> h;
    if (!token.empty()) h.emplace_back("Authorization", "Bearer " + token);
    return svc.call(http::verb::post, std::move(target), std::move(body), h).res;
  }
  // Signs claims for any subject and role with the service's key, issued at the service's current
  // time and valid for 600 s. This lets tests present identities, such as unknown or disabled
  // accounts, that sign-in cannot produce.
  std::string token(std::string sub, std::string role) {
    access_claims c{std::move(sub), std::move(role), "x@example.test", "X", 0, 0};
    c.iat = to_unix(svc.now);
    c.exp = c.iat + 600;
    return sign_access_token(c, svc.state->settings.jwt_signing_key);
  }

  // Members are built in declaration order, so ioc and svc exist before the constructor body hands
  // them to register_hub.
  net::io_context ioc;
  service_fixture svc;
  std::shared_ptr<hub_service> hub;
};

struct negotiate_case {
  const char* name;
  std::string sub;
  std::string role;
  bool valid_signature;
  int status;
};

class negotiation_access : public hub_fixture, public ::testing::WithParamInterface<negotiate_case> {};

// An empty sub means no token is sent. An invalid signature is simulated by replacing the last two
// characters of a valid token with "xx". Any refusal must carry a string message.
TEST_P(negotiation_access, only_active_administrators_with_a_valid_token_may_negotiate) {
  const auto& c = GetParam();
  std::string t = c.sub.empty() ? std::string{} : token(c.sub, c.role);
  if (!c.valid_signature) t = t.substr(0, t.size() - 2) + "xx";
  auto res = post("/hubs/monitor/negotiate?negotiateVersion=1", {}, t);
  EXPECT_EQ(res.result_int(), c.status) << res.body();
  auto body = service_fixture::body(res);
  if (c.status != 200) {
    EXPECT_TRUE(body["message"].is_string());
  }
}

// A valid signature is not enough: disabled or unknown accounts get 401, and the Employee role
// gets 403. Three roles are admitted.
INSTANTIATE_TEST_SUITE_P(
    table, negotiation_access,
    ::testing::Values(negotiate_case{"no_token", "", "", true, 401},
                      negotiate_case{"tampered_token", "admin", "Administrator", false, 401},
                      negotiate_case{"employee_token", "emp", "Employee", true, 403},
                      negotiate_case{"disabled_account", "off", "Administrator", true, 401},
                      negotiate_case{"unknown_account", "ghost", "Administrator", true, 401},
                      negotiate_case{"administrator", "admin", "Administrator", true, 200},
                      negotiate_case{"read_only_monitor", "monitor", "ReadOnlyMonitor", true, 200},
                      negotiate_case{"super_administrator", "super", "SuperAdministrator", true, 200}),
    [](const auto& i) { return std::string{i.param.name}; });

// The token is tied to the negotiating user: a claim by "monitor" fails without using it up, the
// owner's claim succeeds, and a second claim fails.
TEST_F(hub_fixture, negotiation_version_1_offers_websockets_with_a_single_use_connection_token) {
  auto t = svc.sign_in("admin@example.test", "admin-pw");
  auto res = post("/hubs/monitor/negotiate?negotiateVersion=1", {}, t);
  ASSERT_EQ(res.result_int(), 200);
  EXPECT_EQ(res[http::field::content_type], "application/json; charset=utf-8");
  auto b = service_fixture::body(res);
  EXPECT_EQ(b["negotiateVersion"], 1);
  EXPECT_EQ(b["availableTransports"],
            json::parse(R"([{"transport":"WebSockets","transferFormats":["Text","Binary"]}])"));
  ASSERT_TRUE(b["connectionId"].is_string());
  ASSERT_TRUE(b["connectionToken"].is_string());
  EXPECT_NE(b["connectionId"], b["connectionToken"]);

  auto token = b["connectionToken"].get<std::string>();
  EXPECT_FALSE(hub->state().claim(token, "monitor", steady_clock::now())) << "another user";
  auto claimed = hub->state().claim(token, "admin", steady_clock::now());
  ASSERT_TRUE(claimed);
  EXPECT_EQ(claimed->connection_id, b["connectionId"]);
  EXPECT_EQ(claimed->user.role, "Administrator");
  EXPECT_FALSE(hub->state().claim(token, "admin", steady_clock::now())) << "single use";
}

// A missing, 0 or non-numeric negotiateVersion answers version 0, which has no separate token; the
// connectionId itself is claimed.
TEST_F(hub_fixture, negotiation_without_a_version_answers_version_0_whose_connection_id_is_the_token) {
  auto t = svc.sign_in("admin@example.test", "admin-pw");
  for (std::string target : {"/hubs/monitor/negotiate", "/hubs/monitor/negotiate?negotiateVersion=0",
                             "/hubs/monitor/negotiate?negotiateVersion=abc"}) {
    auto b = service_fixture::body(post(target, {}, t));
    EXPECT_EQ(b["negotiateVersion"], 0) << target;
    EXPECT_FALSE(b.contains("connectionToken")) << target;
    EXPECT_TRUE(hub->state().claim(b["connectionId"].get<std::string>(), "admin", steady_clock::now()))
        << target;
  }
}

// With no Authorization header, the token is read from the access_token query parameter.
TEST_F(hub_fixture, the_token_may_come_in_the_access_token_query_parameter) {
  auto t = svc.sign_in("monitor@example.test", "monitor-pw");
  auto res = post("/hubs/monitor/negotiate?negotiateVersion=1&access_token=" + t);
  EXPECT_EQ(res.result_int(), 200) << res.body();
}

// While refusal is active, negotiation answers 503 with a message. A refusal of 0 seconds lifts it
// at once.
TEST_F(hub_fixture, negotiation_is_refused_while_the_hub_refuses_connections) {
  auto t = svc.sign_in("admin@example.test", "admin-pw");
  ASSERT_EQ(post("/__test/hub/refuse", R"({"seconds":30})").result_int(), 204);
  auto res = post("/hubs/monitor/negotiate?negotiateVersion=1", {}, t);
  EXPECT_EQ(res.result_int(), 503);
  EXPECT_EQ(service_fixture::body(res)["message"], "The hub is not accepting connections right now.");
  ASSERT_EQ(post("/__test/hub/refuse", R"({"seconds":0})").result_int(), 204);
  EXPECT_EQ(post("/hubs/monitor/negotiate?negotiateVersion=1", {}, t).result_int(), 200);
}

// A reset to the seed clears a refusal that still has time left.
TEST_F(hub_fixture, a_reset_to_the_seed_lifts_a_refusal) {
  auto t = svc.sign_in("admin@example.test", "admin-pw");
  ASSERT_EQ(post("/__test/hub/refuse", R"({"seconds":300})").result_int(), 204);
  ASSERT_EQ(post("/__test/reset").result_int(), 204);
  EXPECT_EQ(post("/hubs/monitor/negotiate?negotiateVersion=1", {}, t).result_int(), 200);
}

TEST_F(hub_fixture, negotiation_only_answers_post) {
  auto t = svc.sign_in("admin@example.test", "admin-pw");
  EXPECT_EQ(svc.get("/hubs/monitor/negotiate?negotiateVersion=1", t).result_int(), 405);
}

// Days are floored on the system clock, so midnight is the start of the current UTC day. By
// default vm-a counts only today's 600 s break. vm-b is 100 s into a planned 300 s break, so it is
// on break and not overstaying. The wide window reaching back to yesterday brings vm-a to two
// breaks.
TEST_F(hub_fixture, the_break_summary_lists_today_s_breaks_per_machine) {
  auto t = svc.sign_in("monitor@example.test", "monitor-pw");
  auto now = time_point_cast<system_clock::duration>(svc.now);
  auto midnight = floor<days>(now);
  hub->breaks().record_finished("vm-a", "A", midnight + 1h, midnight + 1h + 10min, 600);
  hub->breaks().record_finished("vm-a", "A", midnight - 2h, midnight - 1h, 600);  // yesterday
  hub->breaks().start("vm-b", "B", now - 100s, 300);

  auto res = svc.get("/api/breaks/summary", t);
  ASSERT_EQ(res.result_int(), 200) << res.body();
  EXPECT_EQ(service_fixture::body(res), json::parse(R"([
    {"virtualMachineId":"vm-a","totalBreakSeconds":600,"breakCount":1,"onBreak":false,
     "activeBreakStartedUtc":null,"activeBreakPlannedSeconds":0,"activeBreakIsOverstay":false},
    {"virtualMachineId":"vm-b","totalBreakSeconds":100,"breakCount":1,"onBreak":true,
     "activeBreakStartedUtc":")" + format_utc(now - 100s) +
                                                    R"(","activeBreakPlannedSeconds":300,
     "activeBreakIsOverstay":false}])"));

  // A window that reaches back into yesterday counts yesterday's break too.
  auto wide =
      svc.get("/api/breaks/summary?fromUtc=" + format_utc(midnight - 3h) + "&toUtc=" + format_utc(now), t);
  ASSERT_EQ(wide.result_int(), 200);
  EXPECT_EQ(service_fixture::body(wide)[0]["breakCount"], 2);
}

struct summary_query_case {
  const char* name;
  std::string query;
  int status;
};
class summary_queries : public hub_fixture, public ::testing::WithParamInterface<summary_query_case> {};

// A 400 response must explain itself with a string message.
TEST_P(summary_queries, bad_windows_are_refused_with_a_message) {
  auto t = svc.sign_in("admin@example.test", "admin-pw");
  auto res = svc.get("/api/breaks/summary" + GetParam().query, t);
  EXPECT_EQ(res.result_int(), GetParam().status) << res.body();
  if (GetParam().status == 400) {
    EXPECT_TRUE(service_fixture::body(res)["message"].is_string());
  }
}
// Percent-encoded colons and an encoded '+' offset are decoded before parsing. A time without a
// zone, an impossible date, or from after to is refused.
INSTANTIATE_TEST_SUITE_P(
    table, summary_queries,
    ::testing::Values(
        summary_query_case{"no_window", "", 200},
        summary_query_case{"encoded_window",
                           "?fromUtc=2027-01-15T00%3A00%3A00.000Z&toUtc=2027-01-15T08%3A00%3A00.000Z", 200},
        summary_query_case{"offset_times", "?fromUtc=2027-01-15T01:00:00%2B01:00&toUtc=2027-01-15T08:00:00Z",
                           200},
        summary_query_case{"from_not_a_date", "?fromUtc=yesterday", 400},
        summary_query_case{"to_without_zone", "?toUtc=2027-01-15T08:00:00", 400},
        summary_query_case{"impossible_date", "?fromUtc=2027-02-30T00:00:00Z", 400},
        summary_query_case{"from_after_to", "?fromUtc=2027-01-15T09:00:00Z&toUtc=2027-01-15T08:00:00Z", 400}),
    [](const auto& i) { return std::string{i.param.name}; });

// With no token the summary answers 401, and with an Employee token 403.
TEST_F(hub_fixture, the_break_summary_needs_an_administrator_token) {
  EXPECT_EQ(svc.get("/api/breaks/summary").result_int(), 401);
  EXPECT_EQ(svc.get("/api/breaks/summary", token("emp", "Employee")).result_int(), 403);
}

// A nullopt unix_ms means the text must be rejected.
struct utc_case {
  const char* text;
  std::optional<std::int64_t> unix_ms;
};
class utc_parsing : public ::testing::TestWithParam<utc_case> {};

// The parsed instant is compared as whole milliseconds since the epoch.
TEST_P(utc_parsing, reads_iso_8601_instants_with_a_zone_and_nothing_else) {
  auto r = parse_utc(GetParam().text);
  ASSERT_EQ(r.has_value(), GetParam().unix_ms.has_value()) << GetParam().text;
  if (r) {
    EXPECT_EQ(duration_cast<milliseconds>(r->time_since_epoch()).count(), *GetParam().unix_ms);
  }
}
// Fraction digits past three are truncated (.123456 gives 123), and .5 gives 500 ms. Offsets are
// subtracted: 10:30+01:30 and 07:00-02:00 both land on 09:00Z. 29 February is accepted only in a
// leap year. Hour 24, an empty fraction, trailing text and an offset without a colon are rejected.
INSTANTIATE_TEST_SUITE_P(
    table, utc_parsing,
    ::testing::Values(
        utc_case{"2026-03-02T09:00:00Z", 1772442000000}, utc_case{"2026-03-02T09:00:00.123Z", 1772442000123},
        utc_case{"2026-03-02T09:00:00.5Z", 1772442000500},
        utc_case{"2026-03-02T09:00:00.123456Z", 1772442000123},
        utc_case{"2026-03-02T10:30:00+01:30", 1772442000000},
        utc_case{"2026-03-02T07:00:00-02:00", 1772442000000}, utc_case{"2024-02-29T00:00:00Z", 1709164800000},
        utc_case{"2026-03-02T09:00:00", std::nullopt}, utc_case{"2026-03-02 09:00:00Z", std::nullopt},
        utc_case{"2026-13-02T09:00:00Z", std::nullopt}, utc_case{"2025-02-29T00:00:00Z", std::nullopt},
        utc_case{"2026-03-02T24:00:00Z", std::nullopt}, utc_case{"2026-03-02T09:00:00.Z", std::nullopt},
        utc_case{"2026-03-02T09:00:00Zjunk", std::nullopt},
        utc_case{"2026-03-02T09:00:00+0100", std::nullopt}, utc_case{"", std::nullopt},
        utc_case{"x026-03-02T09:00:00Z", std::nullopt}));

struct push_case {
  const char* name;
  std::string body;
  int status;
};
class hub_push_validation : public hub_fixture, public ::testing::WithParamInterface<push_case> {};

// Test-control routes are called without a bearer token.
TEST_P(hub_push_validation, a_push_needs_an_event_name_and_an_argument_array) {
  EXPECT_EQ(post("/__test/hub/push", GetParam().body).result_int(), GetParam().status);
}
// The body must be an object with a non-empty string event. arguments may be left out, but when
// present it must be an array.
INSTANTIATE_TEST_SUITE_P(
    table, hub_push_validation,
    ::testing::Values(push_case{"event_and_arguments",
                                R"({"event":"VmStatusChanged","arguments":[{"id":"a"}]})", 200},
                      push_case{"event_without_arguments", R"({"event":"SessionEnded"})", 200},
                      push_case{"no_event", R"({"arguments":[]})", 400},
                      push_case{"empty_event", R"({"event":""})", 400},
                      push_case{"event_number", R"({"event":5})", 400},
                      push_case{"arguments_object", R"({"event":"A","arguments":{}})", 400},
                      push_case{"not_json", "{", 400}, push_case{"array_body", "[]", 400}),
    [](const auto& i) { return std::string{i.param.name}; });

// The response echoes the applied change as an event. An unknown id gives 404 and a missing status
// gives 400.
TEST_F(hub_fixture, a_status_change_through_test_control_updates_the_fleet) {
  auto id = svc.state->fleet.ids().at(3);
  auto res = post("/__test/hub/vm-status", json{{"id", id}, {"status", "AgentStopped"}}.dump());
  ASSERT_EQ(res.result_int(), 200) << res.body();
  EXPECT_EQ(svc.state->fleet.get(id)->status, "AgentStopped");
  auto event = service_fixture::body(res)["event"];
  EXPECT_EQ(event["id"], id);
  EXPECT_EQ(event["status"], "AgentStopped");
  EXPECT_EQ(post("/__test/hub/vm-status", R"({"id":"no-such-vm","status":"Online"})").result_int(), 404);
  EXPECT_EQ(post("/__test/hub/vm-status", R"({"id":"x"})").result_int(), 400);
}

// Starting a break returns an event naming the machine's employee. A second start, or an end with
// no break running, gives 409. An unknown kind or a planned duration of 0 gives 400, and an
// unknown machine gives 404.
TEST_F(hub_fixture, breaks_started_and_ended_through_test_control_keep_the_summary_consistent) {
  auto t = svc.sign_in("admin@example.test", "admin-pw");
  auto id = svc.state->fleet.ids().at(0);
  auto start = json{{"virtualMachineId", id}, {"kind", "Started"}, {"plannedDurationSeconds", 120}}.dump();
  auto res = post("/__test/hub/break", start);
  ASSERT_EQ(res.result_int(), 200) << res.body();
  EXPECT_EQ(service_fixture::body(res)["event"]["who"], svc.state->fleet.get(id)->employee_name);
  EXPECT_EQ(post("/__test/hub/break", start).result_int(), 409);
  EXPECT_TRUE(hub->breaks().on_break(id));
  EXPECT_EQ(post("/__test/hub/break", json{{"virtualMachineId", id}, {"kind", "Ended"}}.dump()).result_int(),
            200);
  EXPECT_FALSE(hub->breaks().on_break(id));
  EXPECT_EQ(post("/__test/hub/break", json{{"virtualMachineId", id}, {"kind", "Ended"}}.dump()).result_int(),
            409);
  EXPECT_EQ(
      post("/__test/hub/break", json{{"virtualMachineId", id}, {"kind", "Overstay"}}.dump()).result_int(),
      400);
  EXPECT_EQ(post("/__test/hub/break",
                 json{{"virtualMachineId", id}, {"kind", "Started"}, {"plannedDurationSeconds", 0}}.dump())
                .result_int(),
            400);
  EXPECT_EQ(post("/__test/hub/break", R"({"virtualMachineId":"nope","kind":"Started"})").result_int(), 404);
}

// seconds must be an integer: a missing value, -1, 3601 or the text "5" gives 400, while 0, 30 and
// 300 are accepted by other tests.
TEST_F(hub_fixture, refusal_takes_a_bounded_number_of_seconds) {
  for (auto body : {R"({})", R"({"seconds":-1})", R"({"seconds":3601})", R"({"seconds":"5"})"})
    EXPECT_EQ(post("/__test/hub/refuse", body).result_int(), 400) << body;
}

// Reset discards breaks added by hand and restores the seeded running breaks.
TEST_F(hub_fixture, reset_to_the_seed_starts_the_breaks_over) {
  hub->breaks().start("vm-manual", "M", system_clock::now(), 60);
  ASSERT_EQ(post("/__test/reset").result_int(), 204);
  EXPECT_FALSE(hub->breaks().on_break("vm-manual"));
  EXPECT_EQ(hub->breaks().machines_on_break().size(), 2u) << "the seeded running breaks";
}

// No sockets are opened in these tests, so both counts are zero.
TEST_F(hub_fixture, connection_counts_are_reported) {
  auto b = service_fixture::body(svc.get("/__test/hub/connections"));
  EXPECT_EQ(b, json::parse(R"({"connections":0,"statusConnections":0})"));
}

// Passes false so that neither the service nor the hub registers the test-control routes.
struct without_test_control : hub_fixture {
  without_test_control() : hub_fixture(false) {}
};

// Every hub test path, including the GET for connection counts, answers 404 when test control is
// off.
TEST_F(without_test_control, the_hub_test_routes_do_not_exist) {
  for (std::string path : {"/__test/hub/push", "/__test/hub/drop", "/__test/hub/refuse",
                           "/__test/hub/vm-status", "/__test/hub/break"})
    EXPECT_EQ(post(path, R"({"event":"A"})").result_int(), 404) << path;
  EXPECT_EQ(svc.get("/__test/hub/connections").result_int(), 404);
}

}  // namespace
}  // namespace vt::demo

namespace vt::demo {
namespace {
// on must be a JSON boolean: a missing value, a string or the number 0 gives 400.
TEST_F(hub_fixture, the_simulation_switch_takes_a_boolean) {
  for (auto body : {R"({})", R"({"on":"no"})", R"({"on":0})"})
    EXPECT_EQ(post("/__test/hub/simulation", body).result_int(), 400) << body;
  EXPECT_EQ(post("/__test/hub/simulation", R"({"on":false})").result_int(), 204);
  EXPECT_EQ(post("/__test/hub/simulation", R"({"on":true})").result_int(), 204);
}
}  // namespace
}  // namespace vt::demo
