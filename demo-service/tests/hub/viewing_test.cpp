// Live views from the service's side: tickets, viewing sessions and their calls,
// the viewing connection's hub methods against a recording agent, grace periods,
// presence and the machine deletion cascade. Connections are fake peers of the hub.
#include "viewing_fixture.hpp"

#include <thread>

namespace vt::demo {
namespace {
using json = nlohmann::json;
using namespace std::chrono_literals;
using vt::demo::testing::fake_peer;
using vt::demo::testing::recording_agent;
using vt::demo::testing::refusal_of;
using vt::demo::testing::service_fixture;
using vt::demo::testing::viewing_fixture;

// ---- tickets ----

struct ticket_case {
  // One row of the ticket table: who asks, for which machine and with which body, then the
  // expected status and either the refusal message or the applied profile name.
  const char* name;
  const char* who;      // admin, super, monitor
  const char* machine;  // online, offline, unknown
  json body;
  int status;
  // An empty message means the refusal's text is not compared, only its status.
  std::string message;  // for refusals
  std::string profile;  // for tickets
};

class ticket_rules : public viewing_fixture, public ::testing::WithParamInterface<ticket_case> {};

TEST_P(ticket_rules, a_ticket_is_issued_only_to_a_viewer_of_a_connected_machine_with_a_valid_choice) {
  const auto& c = GetParam();
  // Any who other than "admin" or "super" falls to monitor's token.
  std::string token = std::string{c.who} == "admin" ? admin : std::string{c.who} == "super" ? super : monitor;
  // Any machine other than "online" or "offline" becomes an id the fleet does not hold, so the 404
  // row needs no real id.
  std::string machine = std::string{c.machine} == "online"    ? vm_id
                        : std::string{c.machine} == "offline" ? offline_id
                                                              : "no-such-vm";
  json body = c.body;
  // Display ids are known only once the fixture has picked its machine, so the row's "second"
  // placeholder is replaced by the real id of the second display.
  if (body.contains("displayId") && body["displayId"] == "second") body["displayId"] = displays[1].id;
  auto res = post("/api/vms/" + machine + "/stream-ticket", body, token);
  ASSERT_EQ(res.result_int(), c.status) << res.body();
  auto b = service_fixture::body(res);
  // A refused ticket must leave no trace: nothing opened at the agent and no session listed.
  if (c.status != 200) {
    if (!c.message.empty()) {
      EXPECT_EQ(b["message"], c.message);
    }
    EXPECT_EQ(agent->count("open"), 0u) << "a refused ticket opens nothing at the agent";
    EXPECT_TRUE(service_fixture::body(svc.get("/__test/viewing/sessions"))["sessions"].empty());
    return;
  }
  // The row's profile name is resolved to its quality, and the ticket's appliedQuality must equal
  // that quality's JSON.
  auto q = stream_quality_of(c.profile);
  ASSERT_TRUE(q);
  EXPECT_EQ(b["appliedQuality"], to_json(*q));
  // Only a minimum token length is checked; its content is opaque to the test.
  EXPECT_GE(b["token"].get<std::string>().size(), 40u);
  // Under the default test settings every permission is granted.
  for (const char* f : {"audioPermitted", "remoteControlPermitted", "twoWayChat", "microphonePermitted"})
    EXPECT_EQ(b[f], true) << f;
  // The default test settings give an empty ICE server array rather than no member at all.
  EXPECT_EQ(b["iceServers"], json::array());
  auto sid = b["viewingSessionId"].get<std::string>();
  // Exactly one open is recorded for this session id, and its spec must match the ticket.
  ASSERT_EQ(agent->count("open " + sid), 1u);
  const auto& spec = agent->specs.at(sid);
  EXPECT_EQ(spec.machine_id, vm_id);
  EXPECT_EQ(spec.max_width, q->max_width);
  EXPECT_EQ(spec.target_fps, q->target_fps);
  // Only a string displayId picks a display. A null displayId, as in nulls_take_the_default, means
  // the whole first display, with an empty id, index 0 and the width of displays[0].
  bool second = body.contains("displayId") && body["displayId"].is_string();
  EXPECT_EQ(spec.display_id, second ? displays[1].id : "");
  EXPECT_EQ(spec.display_index, second ? displays[1].display_index : 0);
  EXPECT_EQ(spec.source_width, second ? displays[1].width : displays[0].width);
  // The ticket leaves the session issued and owned by the account behind the token.
  auto s = session(sid);
  EXPECT_EQ(s["state"], "issued");
  EXPECT_EQ(s["owner"], subject(token));
}

// Worked cases: an empty body gets Balanced; purpose "tile" gets Thumbnail unless qualityMode
// overrides it (Low); "window" keeps Balanced. Quality names are case-sensitive, so "high" is
// refused. A numeric displayId is refused with 400.
INSTANTIATE_TEST_SUITE_P(
    table, ticket_rules,
    ::testing::Values(
        ticket_case{"default_quality", "admin", "online", json::object(), 200, "", "Balanced"},
        ticket_case{"nulls_take_the_default",
                    "super",
                    "online",
                    {{"displayId", nullptr}, {"qualityMode", nullptr}},
                    200,
                    "",
                    "Balanced"},
        ticket_case{"thumbnail", "admin", "online", {{"qualityMode", "Thumbnail"}}, 200, "", "Thumbnail"},
        ticket_case{
            "a_tile_gets_the_small_profile", "admin", "online", {{"purpose", "tile"}}, 200, "", "Thumbnail"},
        ticket_case{"a_tile_may_still_ask",
                    "admin",
                    "online",
                    {{"purpose", "tile"}, {"qualityMode", "Low"}},
                    200,
                    "",
                    "Low"},
        ticket_case{
            "a_window_takes_the_default", "admin", "online", {{"purpose", "window"}}, 200, "", "Balanced"},
        ticket_case{"unknown_purpose",
                    "admin",
                    "online",
                    {{"purpose", "wall"}},
                    400,
                    "\"purpose\" must be \"tile\", \"window\" or null.",
                    ""},
        ticket_case{"native", "admin", "online", {{"qualityMode", "Native"}}, 200, "", "Native"},
        ticket_case{"one_display",
                    "admin",
                    "online",
                    {{"displayId", "second"}, {"qualityMode", "High"}},
                    200,
                    "",
                    "High"},
        ticket_case{"read_only_monitor", "monitor", "online", json::object(), 403,
                    "Your role does not allow this action.", ""},
        ticket_case{"unknown_machine", "admin", "unknown", json::object(), 404,
                    "No virtual machine has this id.", ""},
        ticket_case{"offline_machine", "admin", "offline", json::object(), 409, "VM is not connected.", ""},
        ticket_case{"unknown_display",
                    "admin",
                    "online",
                    {{"displayId", "DISPLAY-99"}},
                    400,
                    "\"displayId\" is not a display of this VM.",
                    ""},
        ticket_case{"display_not_a_text", "admin", "online", {{"displayId", 1}}, 400, "", ""},
        ticket_case{"unknown_quality",
                    "admin",
                    "online",
                    {{"qualityMode", "Ultra"}},
                    400,
                    "\"qualityMode\" must be one of Thumbnail, Low, Balanced, High, Native.",
                    ""},
        ticket_case{"quality_in_lower_case", "admin", "online", {{"qualityMode", "high"}}, 400, "", ""}),
    [](const auto& i) { return std::string{i.param.name}; });

struct no_agent_fixture : viewing_fixture {
  no_agent_fixture() : viewing_fixture(false) {}
};

// Without an agent, ticket issuing answers 503 and no half-made session is kept.
TEST_F(no_agent_fixture, without_an_agent_a_ticket_answers_503_and_no_session_is_left) {
  auto res = post("/api/vms/" + vm_id + "/stream-ticket", json::object(), admin);
  EXPECT_EQ(res.result_int(), 503);
  EXPECT_EQ(service_fixture::body(res)["message"], "The VM's agent is not reachable.");
  EXPECT_TRUE(service_fixture::body(svc.get("/__test/viewing/sessions"))["sessions"].empty());
}

// Test settings with Low as the default quality and one STUN server, to show both come from
// configuration.
service_settings streaming_settings_low() {
  auto s = testing::test_settings();
  s.streaming.default_quality = "Low";
  s.streaming.ice_servers = json::array({{{"urls", "stun:stun.example.test:3478"}}});
  return s;
}

struct configured_fixture : viewing_fixture {
  configured_fixture() : viewing_fixture(true, streaming_settings_low()) {}
};

TEST_F(configured_fixture,
       a_ticket_without_a_quality_opens_at_the_configured_default_with_the_configured_ice_servers) {
  auto t = ticket(admin);
  EXPECT_EQ(t["appliedQuality"]["profile"], "Low");
  EXPECT_EQ(t["iceServers"], json::array({{{"urls", "stun:stun.example.test:3478"}}}));
  // An explicit qualityMode still overrides the configured default.
  EXPECT_EQ(ticket(admin, vm_id, {{"qualityMode", "High"}})["appliedQuality"]["profile"], "High");
  // Empties the ICE list through test control; the reset after it must bring back the configured
  // list.
  post("/__test/viewing/ice-servers", {{"iceServers", json::array()}});
  svc.call(http::verb::post, "/__test/reset");
  // Marks the machine Online again, so that the ticket after the reset meets a connected machine
  // whatever the reset did to its status.
  svc.state->fleet.update_status(vm_id, "Online", std::nullopt);
  EXPECT_EQ(ticket(admin)["iceServers"], json::array({{{"urls", "stun:stun.example.test:3478"}}}))
      << "a reset restores the configured list";
}

// Permissions set once for the machine hold for every ICE form below. The forms: a TURN entry with
// credentials, urls as a list, an empty array kept as an empty member, and null, which leaves the
// member out.
TEST_F(viewing_fixture, test_control_sets_a_machines_permissions_and_the_ice_server_form) {
  ASSERT_EQ(post("/__test/viewing/vms/" + vm_id + "/permissions",
                 {{"audioPermitted", false}, {"microphonePermitted", false}})
                .result_int(),
            204);
  json turn =
      json::array({{{"urls", "turn:turn.example.test:3478"}, {"username", "u"}, {"credential", "c"}}});
  json list_urls = json::array({{{"urls", json::array({"stun:a.example.test", "stun:b.example.test"})}}});
  struct form {
    json body;
    std::optional<json> expected;  // nullopt: no member
  };
  for (const auto& f : std::vector<form>{{{{"iceServers", turn}}, turn},
                                         {{{"iceServers", list_urls}}, list_urls},
                                         {{{"iceServers", json::array()}}, json::array()},
                                         {{{"iceServers", nullptr}}, std::nullopt}}) {
    SCOPED_TRACE(f.body.dump());
    ASSERT_EQ(post("/__test/viewing/ice-servers", f.body).result_int(), 204);
    auto t = ticket(admin);
    EXPECT_EQ(t["audioPermitted"], false);
    EXPECT_EQ(t["microphonePermitted"], false);
    EXPECT_EQ(t["remoteControlPermitted"], true);
    EXPECT_EQ(t["twoWayChat"], true);
    // The denied audio permission also reaches the spec that the agent was opened with.
    EXPECT_EQ(agent->specs.at(t["viewingSessionId"]).audio_permitted, false);
    if (f.expected)
      EXPECT_EQ(t["iceServers"], *f.expected);
    else
      EXPECT_FALSE(t.contains("iceServers"));
  }
  // A bare string in place of a list, and a non-boolean permission, are both refused with 400.
  EXPECT_EQ(post("/__test/viewing/ice-servers", {{"iceServers", "stun:x"}}).result_int(), 400);
  EXPECT_EQ(post("/__test/viewing/vms/" + vm_id + "/permissions", {{"twoWayChat", "no"}}).result_int(), 400);
}

TEST_F(viewing_fixture, issuing_audits_the_request_and_the_authorisation) {
  // Counts this machine's audit entries of one type through total_count, not the page size.
  auto count = [&](const char* type) {
    audit_filter f;
    f.vm_id = vm_id;
    f.event_type = type;
    return svc.state->audit.query(f).total_count;
  };
  // Baselines are taken first, so entries written while the fixture was set up do not affect the
  // +1 checks.
  auto requested = count("StreamRequested"), authorized = count("StreamAuthorized");
  ticket(admin, vm_id, {{"qualityMode", "Low"}});
  EXPECT_EQ(count("StreamRequested"), requested + 1);
  ASSERT_EQ(count("StreamAuthorized"), authorized + 1);
  audit_filter f;
  f.vm_id = vm_id;
  f.event_type = "StreamAuthorized";
  // The first item of the query is taken as the entry just written. Its metadata carries the
  // applied quality as "quality=Low", and its actor is the admin account.
  auto latest = svc.state->audit.query(f).items.front();
  EXPECT_EQ(latest.metadata, "quality=Low");
  EXPECT_EQ(latest.actor_id, subject(admin));
}

// ---- joining ----

struct join_case {
  // One join attempt: who calls, which session id and which ticket token, what happened to the
  // session first, and the expected refusal text.
  const char* name;
  const char* who;     // admin or super
  const char* sid;     // own, unknown
  const char* token;   // own, other
  const char* before;  // nothing, stopped, joined, expired
  std::string error;   // empty: joins
};

class join_rules : public viewing_fixture, public ::testing::WithParamInterface<join_case> {};

TEST_P(join_rules, only_the_ticket_holder_joins_with_a_fresh_ticket) {
  const auto& c = GetParam();
  std::string before = c.before;
  // The join window is shortened to 1 ms before both tickets are issued, so each ticket carries
  // the short window.
  if (before == "expired") post("/__test/viewing/timing", {{"joinWindowMs", 1}});
  auto t = ticket(admin);
  // super's ticket supplies a valid token that belongs to a different session.
  auto other = ticket(super);
  auto sid = std::string{c.sid} == "own" ? t["viewingSessionId"].get<std::string>() : "no-such-session";
  auto token = std::string{c.token} == "own" ? t["token"] : other["token"];
  if (before == "stopped") {
    ASSERT_EQ(post("/api/viewing-sessions/" + sid + "/stop", {{"reason", "Explicit"}}, admin).result_int(),
              204);
  }
  if (before == "joined") {
    // A first connection consumes the ticket, so the attempt on "conn" is a second use of it.
    connect("first", admin);
    ASSERT_TRUE(invoke("JoinViewingSession", "first", admin, {sid, token}));
  }
  if (before == "expired") std::this_thread::sleep_for(5ms);  // the timer is not run: only the ticket lapses
  auto caller = std::string{c.who} == "admin" ? admin : super;
  connect("conn", caller);
  auto r = invoke("JoinViewingSession", "conn", caller, {sid, token});
  if (c.error.empty()) {
    // A successful join marks the session joined and connected.
    ASSERT_TRUE(r) << r.error().message;
    EXPECT_EQ(session(sid)["state"], "joined");
    EXPECT_EQ(session(sid)["connected"], true);
    return;
  }
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message, c.error);
  // A refused join on the own session must not consume the ticket: the session stays issued.
  if (std::string{c.sid} == "own" && before == "nothing") {
    EXPECT_EQ(session(sid)["state"], "issued");
  }
}

INSTANTIATE_TEST_SUITE_P(
    table, join_rules,
    ::testing::Values(
        join_case{"own_ticket", "admin", "own", "own", "nothing", ""},
        join_case{"another_administrator", "super", "own", "own", "nothing",
                  "This viewing session belongs to another administrator."},
        join_case{"unknown_session", "admin", "unknown", "own", "nothing", "No viewing session has this id."},
        join_case{"token_of_another_session", "admin", "own", "other", "nothing",
                  "The viewing ticket is not valid for this session."},
        join_case{"after_a_stop", "admin", "own", "own", "stopped", "This viewing session has ended."},
        join_case{"ticket_used_twice", "admin", "own", "own", "joined",
                  "This viewing ticket has already been used."},
        join_case{"expired_ticket", "admin", "own", "own", "expired",
                  "The viewing ticket has expired. Request a new one."}),
    [](const auto& i) { return std::string{i.param.name}; });

// ---- stop, events, quality ----

TEST_F(viewing_fixture,
       a_stop_is_the_owners_ends_the_session_once_and_sends_no_session_ended_to_its_console) {
  // Refusals come first: another account gets 403, an unknown id 404, a non-string reason 400, and
  // none of them changes the session.
  auto [t, peer] = joined(admin, "c1");
  auto sid = t["viewingSessionId"].get<std::string>();
  auto stop = "/api/viewing-sessions/" + sid + "/stop";
  EXPECT_EQ(post(stop, {{"reason", "Closed"}}, super).result_int(), 403);
  EXPECT_EQ(post("/api/viewing-sessions/nope/stop", {{"reason", "Closed"}}, admin).result_int(), 404);
  EXPECT_EQ(post(stop, {{"reason", 3}}, admin).result_int(), 400);
  EXPECT_EQ(session(sid)["state"], "joined") << "refused stops change nothing";

  // Three stops all answer 204, yet only the first counts. Its reason Closed is kept, stopCount
  // reaches 3, the agent sees one close, and one audit entry has reason=Closed.
  ASSERT_EQ(post(stop, {{"reason", "Closed"}}, admin).result_int(), 204);
  ASSERT_EQ(post(stop, {{"reason", "Explicit"}}, admin).result_int(), 204);
  ASSERT_EQ(post(stop, nullptr, admin).result_int(), 204) << "a body-less stop is taken too";
  pump();
  auto s = session(sid);
  EXPECT_EQ(s["state"], "ended");
  EXPECT_EQ(s["stopReason"], "Closed");
  EXPECT_EQ(s["stopCount"], 3);
  EXPECT_EQ(s["connected"], false);
  EXPECT_EQ(agent->count("close " + sid), 1u);
  // The connection that stopped the session gets no SessionEnded.
  EXPECT_TRUE(peer->received.empty()) << "the console that stopped already left";
  audit_filter f;
  f.vm_id = vm_id;
  f.event_type = "StreamStopped";
  // A page size of 200 so that every StreamStopped entry for this machine is counted, not only the
  // first page.
  f.page_size = 200;
  int stopped = 0;
  for (const auto& e : svc.state->audit.query(f).items) stopped += e.metadata == "reason=Closed" ? 1 : 0;
  EXPECT_EQ(stopped, 1);
  // Nothing goes to a connection no longer bound to the session.
  agent->outbox(sid).answer("v=0 late");
  // Even after the loop runs, the late answer is not delivered to the peer.
  pump();
  EXPECT_TRUE(peer->received.empty());
}

// Preflight for the stop endpoint: the console's own origin and the custom-scheme origin get 204
// with CORS headers, and a foreign origin gets 403 with no Access-Control-Allow-Origin header.
TEST_F(viewing_fixture, the_keep_alive_stop_from_the_consoles_origin_passes_the_preflight) {
  auto t = ticket(admin);
  auto path = "/api/viewing-sessions/" + t["viewingSessionId"].get<std::string>() + "/stop";
  struct preflight_case {
    std::string origin;
    int status;
  };
  for (const auto& c : std::vector<preflight_case>{{testing::own_origin, 204},
                                                   {"varnelteam://localhost", 204},
                                                   {"https://elsewhere.example.test", 403}}) {
    SCOPED_TRACE(c.origin);
    auto res = svc.call(http::verb::options, path, {},
                        {{"Origin", c.origin},
                         {"Access-Control-Request-Method", "POST"},
                         {"Access-Control-Request-Headers", "authorization,content-type"}})
                   .res;
    EXPECT_EQ(res.result_int(), c.status);
    if (c.status != 204) {
      EXPECT_EQ(res.find(http::field::access_control_allow_origin), res.end());
      continue;
    }
    // The allowed origin is echoed back rather than given as a wildcard.
    EXPECT_EQ(res[http::field::access_control_allow_origin], c.origin);
    auto headers = std::string{res[http::field::access_control_allow_headers]};
    // The header names are found by a case-sensitive search in the allow list, so their spelling
    // matters.
    EXPECT_NE(headers.find("Authorization"), std::string::npos);
    EXPECT_NE(headers.find("Content-Type"), std::string::npos);
    EXPECT_NE(std::string{res[http::field::access_control_allow_methods]}.find("POST"), std::string::npos);
  }
  // The stop itself: bearer and JSON, no client header.
  auto res = svc.call(http::verb::post, path, R"({"reason":"Closed"})",
                      {{"Origin", testing::own_origin}, {"Authorization", "Bearer " + admin}})
                 .res;
  EXPECT_EQ(res.result_int(), 204) << res.body();
  // The real POST from the allowed origin also carries the echoed origin.
  EXPECT_EQ(res[http::field::access_control_allow_origin], testing::own_origin);
}

// Cases: five client events are accepted, with null, object or absent metadata. Refused are
// StreamStarted, a lower-case event name, a missing eventType, text metadata, and a call from
// another account (403).
TEST_F(viewing_fixture, session_events_are_the_owners_are_checked_and_audited_with_their_metadata) {
  auto t = ticket(admin);
  auto sid = t["viewingSessionId"].get<std::string>();
  auto path = "/api/viewing-sessions/" + sid + "/events";
  struct event_case {
    json body;
    std::string token;
    int status;
  };
  json display{{"displayId", "D2"}, {"displayIndex", 1}, {"friendlyName", "Right"}};
  for (const auto& c : std::vector<event_case>{
           {{{"eventType", "FullScreenEntered"}, {"metadata", nullptr}}, admin, 204},
           {{{"eventType", "DisplayChanged"}, {"metadata", display}}, admin, 204},
           {{{"eventType", "ConnectionLost"}, {"metadata", {{"reason", "manual reconnect"}}}}, admin, 204},
           {{{"eventType", "ConnectionRestored"}}, admin, 204},
           {{{"eventType", "FullScreenExited"}, {"metadata", nullptr}}, admin, 204},
           {{{"eventType", "StreamStarted"}, {"metadata", nullptr}}, admin, 400},
           {{{"eventType", "fullscreenentered"}}, admin, 400},
           {{{"metadata", nullptr}}, admin, 400},
           {{{"eventType", "FullScreenEntered"}, {"metadata", "text"}}, admin, 400},
           {{{"eventType", "FullScreenEntered"}}, super, 403},
       }) {
    SCOPED_TRACE(c.body.dump());
    EXPECT_EQ(post(path, c.body, c.token).result_int(), c.status);
  }
  EXPECT_EQ(
      post("/api/viewing-sessions/nope/events", {{"eventType", "FullScreenEntered"}}, admin).result_int(),
      404);
  // Only the five accepted events are stored, in order. The second is DisplayChanged with its
  // metadata object kept exactly as sent.
  auto events = session(sid)["events"];
  ASSERT_EQ(events.size(), 5u);
  EXPECT_EQ(events[1], json({{"eventType", "DisplayChanged"}, {"metadata", display}}));
  audit_filter f;
  f.vm_id = vm_id;
  f.event_type = "DisplayChanged";
  auto page = svc.state->audit.query(f);
  ASSERT_FALSE(page.items.empty());
  // The audit metadata holds the JSON text of the event's metadata. value_or("null") makes missing
  // metadata parse as null, so the comparison fails instead of throwing.
  EXPECT_EQ(json::parse(page.items.front().metadata.value_or("null")), display);
}

TEST_F(viewing_fixture, a_quality_change_is_the_owners_reaches_the_agent_and_is_refused_once_ended) {
  auto t = ticket(admin);
  auto sid = t["viewingSessionId"].get<std::string>();
  auto path = "/api/viewing-sessions/" + sid + "/quality";
  struct quality_case {
    json body;
    std::string token;
    int status;
  };
  for (const auto& c : std::vector<quality_case>{{{{"qualityMode", "Ultra"}}, admin, 400},
                                                 {{{"qualityMode", nullptr}}, admin, 400},
                                                 {json::object(), admin, 400},
                                                 {{{"qualityMode", "Low"}}, super, 403}}) {
    SCOPED_TRACE(c.body.dump());
    EXPECT_EQ(post(path, c.body, c.token).result_int(), c.status);
  }
  // None of the refused changes (unknown, null or missing qualityMode, or another owner) reaches
  // the agent.
  EXPECT_EQ(agent->count("quality"), 0u);
  auto res = post(path, {{"qualityMode", "Thumbnail"}}, admin);
  ASSERT_EQ(res.result_int(), 200);
  // Thumbnail resolves to 480x270 at 15 fps, and the agent records it as "quality <id>
  // 480x270@15".
  EXPECT_EQ(service_fixture::body(res),
            json::parse(R"({"profile":"Thumbnail","maxWidth":480,"maxHeight":270,"targetFps":15})"));
  EXPECT_EQ(agent->count("quality " + sid + " 480x270@15"), 1u);
  EXPECT_EQ(session(sid)["quality"], "Thumbnail");
  EXPECT_EQ(post("/api/viewing-sessions/nope/quality", {{"qualityMode", "Low"}}, admin).result_int(), 404);
  post("/api/viewing-sessions/" + sid + "/stop", {{"reason", "Explicit"}}, admin);
  // Once the session has ended, a change is refused with 409 and the agent's quality count stays
  // at one.
  res = post(path, {{"qualityMode", "High"}}, admin);
  EXPECT_EQ(res.result_int(), 409);
  EXPECT_EQ(service_fixture::body(res)["message"], "This viewing session has ended.");
  EXPECT_EQ(agent->count("quality"), 1u);
}

// ---- signalling ----

TEST_F(viewing_fixture,
       the_offer_reaches_the_agent_and_its_answer_and_candidates_reach_only_the_joined_connection) {
  auto [t, peer] = joined(admin, "c1");
  auto sid = t["viewingSessionId"].get<std::string>();
  auto bystander = connect("c2", admin);

  // c2 belongs to the same account but never joined this session, so its offer is refused; only
  // the joined connection may signal.
  auto refused = invoke("SendOffer", "c2", admin, {sid, "v=0 offer"});
  EXPECT_EQ(refusal_of(refused), "This connection has not joined that viewing session.");
  ASSERT_TRUE(invoke("SendOffer", "c1", admin, {sid, "v=0 offer"}));
  EXPECT_EQ(agent->count("offer " + sid + " v=0 offer"), 1u);

  json cand{
      {"candidate", "candidate:1 1 udp 1 127.0.0.1 5000 typ host"}, {"sdpMid", "0"}, {"sdpMLineIndex", 0}};
  ASSERT_TRUE(invoke("SendIceCandidateToAgent", "c1", admin, {sid, cand.dump()}));
  EXPECT_EQ(agent->count("candidate " + sid + " " + cand.dump()), 1u);
  // Malformed JSON, an array and a JSON string are all refused with the same message: only the
  // text of a JSON object is taken.
  for (std::string bad : {"{not json", "[1,2]", "\"text\""}) {
    EXPECT_EQ(refusal_of(invoke("SendIceCandidateToAgent", "c1", admin, {sid, bad})),
              "The candidate must be the JSON text of an object.")
        << bad;
  }
  EXPECT_FALSE(invoke("SendIceCandidateToAgent", "c2", admin, {sid, cand.dump()}));

  // The agent replies from its own thread; the service hands it to the hub's strand.
  std::thread gst([&] {
    agent->outbox(sid).answer("v=0 answer");
    agent->outbox(sid).ice_candidate(
        {{"candidate", "candidate:2 1 udp 1 10.0.0.2 6000 typ host"}, {"sdpMid", "0"}, {"sdpMLineIndex", 0}});
  });
  // The thread is joined first, so both replies have been posted. The peer stays empty until pump
  // runs the queued deliveries on the loop.
  gst.join();
  EXPECT_TRUE(peer->received.empty()) << "nothing is sent from the agent's thread";
  pump();
  // Order is kept: Answer, then IceCandidate. The candidate arrives as JSON text, the only
  // argument.
  ASSERT_EQ(peer->targets(), (std::vector<std::string>{"Answer", "IceCandidate"}));
  EXPECT_EQ(peer->received[0].second, json::array({"v=0 answer"}));
  auto text = peer->received[1].second[0].get<std::string>();
  EXPECT_EQ(json::parse(text)["candidate"], "candidate:2 1 udp 1 10.0.0.2 6000 typ host");
  // The unjoined bystander receives nothing from the agent.
  EXPECT_TRUE(bystander->received.empty());
}

// One answer-control setting: the body posted to test control, how long to wait when nothing more
// should arrive, and the targets expected right away and after waiting.
struct answer_case {
  const char* name;
  json controls;
  std::chrono::milliseconds wait;
  std::vector<std::string> before_wait;  // after the agent's answer and (maybe) a candidate, at once
  std::vector<std::string> after_wait;
  bool candidate;  // the agent sends a candidate after its answer
};

class answer_controls_test : public viewing_fixture, public ::testing::WithParamInterface<answer_case> {};

TEST_P(answer_controls_test, test_control_holds_back_the_agents_answer) {
  const auto& c = GetParam();
  // The controls are set before the join, so they apply to this session's answer.
  ASSERT_EQ(post("/__test/viewing/answer", c.controls).result_int(), 204);
  auto [t, peer] = joined(admin, "c1");
  auto sid = t["viewingSessionId"].get<std::string>();
  agent->outbox(sid).answer("v=0 answer");
  pump();
  if (c.candidate) {
    agent->outbox(sid).ice_candidate(
        {{"candidate", "candidate:9 1 udp 1 10.0.0.9 9 typ host"}, {"sdpMid", "0"}, {"sdpMLineIndex", 0}});
    pump();
  }
  EXPECT_EQ(peer->targets(), c.before_wait);
  // When more must arrive, settle waits until it does. Otherwise the loop runs for c.wait, to show
  // that nothing further comes.
  if (c.after_wait != c.before_wait)
    EXPECT_TRUE(settle([&] { return peer->targets() == c.after_wait; }));
  else
    pump(c.wait);
  EXPECT_EQ(peer->targets(), c.after_wait);
}

// With a delay of 40 ms, nothing arrives at once and Answer arrives later. With drop, only the
// candidate ever arrives. With afterCandidates, the answer waits for a candidate and then follows
// it; without a candidate nothing arrives within 30 ms.
INSTANTIATE_TEST_SUITE_P(
    table, answer_controls_test,
    ::testing::Values(
        answer_case{"at_once", json::object(), 0ms, {"Answer"}, {"Answer"}, false},
        answer_case{"late", {{"delayMs", 40}}, 150ms, {}, {"Answer"}, false},
        answer_case{"missing", {{"drop", true}}, 60ms, {"IceCandidate"}, {"IceCandidate"}, true},
        answer_case{"candidates_first",
                    {{"afterCandidates", true}},
                    0ms,
                    {"IceCandidate", "Answer"},
                    {"IceCandidate", "Answer"},
                    true},
        answer_case{"held_without_candidates", {{"afterCandidates", true}}, 30ms, {}, {}, false}),
    [](const auto& i) { return std::string{i.param.name}; });

TEST_F(viewing_fixture, answer_controls_refuse_what_they_cannot_read) {
  // A negative delay, a delay given as text, and non-boolean drop or afterCandidates are each
  // refused with 400.
  for (json body :
       {json{{"delayMs", -1}}, json{{"delayMs", "5"}}, json{{"drop", 1}}, json{{"afterCandidates", "yes"}}})
    EXPECT_EQ(post("/__test/viewing/answer", body).result_int(), 400) << body.dump();
}

// ---- rejoin and grace periods ----

TEST_F(viewing_fixture, a_dropped_connection_rejoins_as_the_same_administrator_unless_refused) {
  // A 60 s lost-connection grace keeps the dropped session from ending while the test runs.
  post("/__test/viewing/timing", {{"lostGraceMs", 60'000}});
  auto [t, peer] = joined(admin, "c1");
  auto sid = t["viewingSessionId"].get<std::string>();
  // The test-control drop aborts the peer and leaves the session disconnected, with ConnectionLost
  // as the pending ending.
  ASSERT_EQ(post("/__test/viewing/sessions/" + sid + "/drop", json::object()).result_int(), 204);
  EXPECT_TRUE(peer->aborted);
  EXPECT_EQ(session(sid)["state"], "disconnected");
  EXPECT_EQ(session(sid)["ending"], "ConnectionLost");

  struct rejoin_case {
    std::string token;
    bool refuse_next;
    std::string error;
  };
  int n = 0;
  // Three attempts, in order, each on a new connection r1 to r3. super is refused as another
  // administrator. The admin is refused once by the refuse-next control. The admin then succeeds,
  // so that control covers one attempt only.
  for (const auto& c :
       std::vector<rejoin_case>{{super, false, "This viewing session belongs to another administrator."},
                                {admin, true, "The service refused to rejoin this viewing session."},
                                {admin, false, ""}}) {
    auto conn = "r" + std::to_string(++n);
    connect(conn, c.token);
    if (c.refuse_next) post("/__test/viewing/refuse-next-rejoin", json::object());
    auto r = invoke("RejoinViewingSession", conn, c.token, {sid});
    if (c.error.empty()) {
      ASSERT_TRUE(r) << r.error().message;
    } else {
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error().message, c.error);
    }
  }
  auto s = session(sid);
  EXPECT_EQ(s["state"], "joined");
  EXPECT_EQ(s["ending"], nullptr) << "a rejoin ends the grace period";
  agent->outbox(sid).answer("v=0 after rejoin");
  pump();
  // peers.back() is r3, the connection that rejoined, so the agent's answer is routed to it.
  EXPECT_EQ(peers.back()->targets(), std::vector<std::string>{"Answer"});

  // A ticket never joined cannot be rejoined; an ended session neither.
  auto fresh = ticket(super);
  connect("s1", super);
  EXPECT_EQ(refusal_of(invoke("RejoinViewingSession", "s1", super, {fresh["viewingSessionId"]})),
            "This viewing session was never joined, so it cannot be rejoined.");
  post("/api/viewing-sessions/" + sid + "/stop", {{"reason", "Explicit"}}, admin);
  // r3 is still connected, but the session was stopped, so the rejoin is refused as ended.
  EXPECT_EQ(refusal_of(invoke("RejoinViewingSession", "r3", admin, {sid})),
            "This viewing session has ended.");
}

// One grace case: the timing set through test control, and the ending the session should carry and
// finally report as its stop reason.
struct grace_case {
  const char* name;
  json timing;
  const char* ending;
};

class grace_periods : public viewing_fixture, public ::testing::WithParamInterface<grace_case> {};

TEST_P(grace_periods, the_service_ends_a_session_left_behind_once_its_grace_period_is_over) {
  const auto& c = GetParam();
  std::string ending = c.ending;
  ASSERT_EQ(post("/__test/viewing/timing", c.timing).result_int(), 204);
  std::string sid;
  std::shared_ptr<fake_peer> peer;
  // Setup per ending. NeverJoined: a ticket only. Replaced: the same admin joins a second session,
  // which replaces the first. ConnectionLost: a test-control drop.
  if (ending == "NeverJoined") {
    sid = ticket(admin)["viewingSessionId"].get<std::string>();
  } else {
    auto j = joined(admin, "c1");
    sid = j.first["viewingSessionId"].get<std::string>();
    peer = j.second;
    if (ending == "Replaced") joined(admin, "c2");
    if (ending == "ConnectionLost") post("/__test/viewing/sessions/" + sid + "/drop", json::object());
  }
  // A pump with no wait runs only ready handlers, so the 40 ms timer has not fired yet.
  pump();
  EXPECT_NE(session(sid)["state"], "ended") << "not before its grace period";
  EXPECT_EQ(session(sid)["ending"], ending);
  ASSERT_TRUE(settle([&] { return session(sid)["state"] == "ended"; }));
  pump();
  auto s = session(sid);
  EXPECT_EQ(s["state"], "ended");
  EXPECT_EQ(s["stopReason"], ending);
  // The service ended the session itself, so no stop call is counted.
  EXPECT_EQ(s["stopCount"], 0) << "no stop call was made";
  EXPECT_EQ(agent->count("close " + sid), 1u);
  // A replaced session tells its old connection SessionEnded with no arguments. Presence still
  // shows one viewer, because the replacing session on c2 is live.
  if (ending == "Replaced") {
    EXPECT_EQ(peer->targets(), std::vector<std::string>{"SessionEnded"});
    EXPECT_EQ(peer->received[0].second, json::array());
    EXPECT_EQ(presence(vm_id)["activeViewerCount"], 1) << "the replacement is still watched";
  } else {
    EXPECT_EQ(presence(vm_id)["notificationState"], "Idle");
  }
}

INSTANTIATE_TEST_SUITE_P(
    table, grace_periods,
    ::testing::Values(grace_case{"replaced_session", {{"replacedGraceMs", 40}}, "Replaced"},
                      grace_case{"lost_connection", {{"lostGraceMs", 40}}, "ConnectionLost"},
                      grace_case{"ticket_never_joined", {{"joinWindowMs", 40}}, "NeverJoined"}),
    [](const auto& i) { return std::string{i.param.name}; });

TEST_F(viewing_fixture, a_replaced_session_stopped_within_its_grace_period_ends_only_once) {
  post("/__test/viewing/timing", {{"replacedGraceMs", 40}});
  auto [first, peer] = joined(admin, "c1");
  auto sid = first["viewingSessionId"].get<std::string>();
  joined(admin, "c2");
  ASSERT_EQ(post("/api/viewing-sessions/" + sid + "/stop", {{"reason", "Closed"}}, admin).result_int(), 204);
  // 150 ms is well past the 40 ms grace, so a second ending, if any, would have happened by now.
  pump(150ms);
  EXPECT_EQ(session(sid)["stopReason"], "Closed");
  EXPECT_EQ(agent->count("close " + sid), 1u);
  // The stop from the console comes first, so the grace timer adds neither a close nor a
  // SessionEnded.
  EXPECT_TRUE(peer->received.empty());
}

TEST_F(viewing_fixture, a_rejoin_within_the_grace_period_keeps_the_session) {
  post("/__test/viewing/timing", {{"lostGraceMs", 60}});
  auto [t, peer] = joined(admin, "c1");
  auto sid = t["viewingSessionId"].get<std::string>();
  post("/__test/viewing/sessions/" + sid + "/drop", json::object());
  pump();
  connect("c1b", admin);
  ASSERT_TRUE(invoke("RejoinViewingSession", "c1b", admin, {sid}));
  // 150 ms is past the 60 ms grace, yet the rejoin cancelled it: no close reaches the agent.
  pump(150ms);
  EXPECT_EQ(session(sid)["state"], "joined");
  EXPECT_EQ(agent->count("close"), 0u);
}

TEST_F(viewing_fixture, the_service_ending_a_session_tells_its_connection_and_the_agent) {
  auto [t, peer] = joined(admin, "c1");
  auto sid = t["viewingSessionId"].get<std::string>();
  ASSERT_EQ(post("/__test/viewing/sessions/" + sid + "/end", json::object()).result_int(), 204);
  // A second test-control end finds no live session and answers 404.
  EXPECT_EQ(post("/__test/viewing/sessions/" + sid + "/end", json::object()).result_int(), 404);
  EXPECT_EQ(peer->targets(), std::vector<std::string>{"SessionEnded"});
  EXPECT_EQ(agent->count("close " + sid), 1u);

  auto [t2, peer2] = joined(admin, "c2");
  auto sid2 = t2["viewingSessionId"].get<std::string>();
  // The agent ending from its side also ends the session, tells its connection and records a
  // close.
  agent->outbox(sid2).ended("pipeline failed");
  pump();
  EXPECT_EQ(peer2->targets(), std::vector<std::string>{"SessionEnded"});
  EXPECT_EQ(session(sid2)["state"], "ended");
  EXPECT_EQ(agent->count("close " + sid2), 1u);
}

TEST_F(viewing_fixture, dropping_all_viewing_connections_leaves_their_sessions_waiting) {
  auto [a, pa] = joined(admin, "c1");
  auto [b, pb] = joined(super, "c2");
  auto status = connect("status", admin);
  auto res = post("/__test/viewing/drop", json::object());
  // Only connections bound to sessions are dropped: two of them. The unjoined "status" connection
  // stays.
  EXPECT_EQ(service_fixture::body(res)["dropped"], 2);
  EXPECT_TRUE(pa->aborted);
  EXPECT_TRUE(pb->aborted);
  EXPECT_FALSE(status->aborted);
  EXPECT_EQ(session(a["viewingSessionId"].get<std::string>())["state"], "disconnected");
  // An already disconnected session has no connection to drop, so the second drop answers 404.
  EXPECT_EQ(
      post("/__test/viewing/sessions/" + a["viewingSessionId"].get<std::string>() + "/drop", json::object())
          .result_int(),
      404);
}

// ---- presence and deletion ----

TEST_F(viewing_fixture, presence_counts_the_administrators_with_live_sessions_and_test_control_still_wins) {
  EXPECT_EQ(presence(vm_id),
            json({{"virtualMachineId", vm_id}, {"notificationState", "Idle"}, {"activeViewerCount", 0}}));
  auto a1 = ticket(admin);
  auto a2 = ticket(admin);  // replaces the first, which still runs in its grace period
  auto s1 = ticket(super);
  EXPECT_EQ(presence(vm_id)["notificationState"], "LiveMonitoringActive");
  // Viewers are counted per account: admin's two sessions count once, plus super's, which makes 2.
  // The offline machine has none.
  EXPECT_EQ(presence(vm_id)["activeViewerCount"], 2);
  EXPECT_EQ(presence(offline_id)["activeViewerCount"], 0);

  // A test-control override beats the computed presence until forget removes it.
  post("/__test/vms/" + vm_id + "/presence", {{"notificationState", "Idle"}, {"activeViewerCount", 0}});
  EXPECT_EQ(presence(vm_id)["activeViewerCount"], 0) << "test control wins";
  svc.state->presence.forget(vm_id);

  // Stopping both of admin's sessions leaves super's, so one viewer remains; stopping super's
  // returns the machine to Idle.
  for (const auto& t : {a1, a2})
    post("/api/viewing-sessions/" + t["viewingSessionId"].get<std::string>() + "/stop",
         {{"reason", "TileClosed"}}, admin);
  EXPECT_EQ(presence(vm_id)["activeViewerCount"], 1);
  post("/api/viewing-sessions/" + s1["viewingSessionId"].get<std::string>() + "/stop",
       {{"reason", "TileClosed"}}, super);
  EXPECT_EQ(presence(vm_id)["notificationState"], "Idle");
  EXPECT_EQ(presence(vm_id)["activeViewerCount"], 0);
}

TEST_F(viewing_fixture, deleting_a_machine_ends_its_sessions) {
  auto [t, peer] = joined(admin, "c1");
  auto sid = t["viewingSessionId"].get<std::string>();
  auto other = ticket(super, vm_id);
  // Deleting the machine ends both the joined and the issued session with MachineDeleted. Only the
  // joined one has a connection to tell, and the agent sees two closes.
  ASSERT_TRUE(svc.state->delete_machine(vm_id));
  EXPECT_EQ(session(sid)["state"], "ended");
  EXPECT_EQ(session(sid)["stopReason"], "MachineDeleted");
  EXPECT_EQ(session(other["viewingSessionId"].get<std::string>())["state"], "ended");
  EXPECT_EQ(peer->targets(), std::vector<std::string>{"SessionEnded"});
  EXPECT_EQ(agent->count("close"), 2u);
}

TEST_F(viewing_fixture, a_reset_closes_live_sessions_at_the_agent_and_forgets_them) {
  auto t = ticket(admin);
  // The changed timing must be undone by the reset: lost_grace returns to 30 s.
  post("/__test/viewing/timing", {{"lostGraceMs", 5}});
  svc.call(http::verb::post, "/__test/reset");
  // The reset closes the issued session at the agent and empties the session list.
  EXPECT_EQ(agent->count("close " + t["viewingSessionId"].get<std::string>()), 1u);
  EXPECT_TRUE(service_fixture::body(svc.get("/__test/viewing/sessions"))["sessions"].empty());
  EXPECT_EQ(svc.state->viewing.timing().lost_grace, 30'000ms);
}

TEST_F(viewing_fixture, the_agents_record_passes_through_test_control) {
  auto t = ticket(admin, vm_id, {{"qualityMode", "Low"}});
  auto res = svc.get("/__test/viewing/sessions/" + t["viewingSessionId"].get<std::string>() + "/agent");
  ASSERT_EQ(res.result_int(), 200);
  // A Low ticket's agent record shows 15 fps; an unknown session id gets 404.
  EXPECT_EQ(service_fixture::body(res)["fps"], 15);
  EXPECT_EQ(svc.get("/__test/viewing/sessions/nope/agent").result_int(), 404);
}
}  // namespace
}  // namespace vt::demo
