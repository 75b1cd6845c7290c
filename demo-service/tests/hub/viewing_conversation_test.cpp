// The chat and the voice call of a live view from the service's side: the viewing
// connection's "SendChatToAgent", "StartMicCall" and "EndMicCall", the scripted
// employee that answers them, its test control, and what is audited.
#include "http/trimmed.hpp"
#include "hub/employee_desk.hpp"

#include "viewing_fixture.hpp"

#include <gtest/gtest.h>

namespace vt::demo {
namespace {
using json = nlohmann::json;
using namespace std::chrono_literals;
using vt::demo::testing::fake_peer;
using vt::demo::testing::refusal_of;
using vt::demo::testing::service_fixture;
using vt::demo::testing::viewing_fixture;

// This is what refusal_of yields for a successful hub result, so a table can list successes and
// refusals in one column.
const std::string accepted = "(accepted)";
// Refusal texts are compared whole, so each must match the service word for word, code prefix
// included.
const std::string chat_not_permitted = "chat_not_permitted: Two-way chat is not permitted for this session.";
const std::string mic_not_permitted =
    "microphone_not_permitted: The employee's policy does not permit a microphone call.";
const std::string bad_length = "The message must be 1 to 2000 characters.";
const std::string not_joined = "This connection has not joined that viewing session.";

struct conversation_fixture : viewing_fixture {
  // Each post replaces the whole employee script. Members it leaves out return to their defaults,
  // as the last script test shows.
  void script(const json& body) {
    auto res = post("/__test/viewing/employee", body);
    ASSERT_EQ(res.result_int(), 204) << res.body();
  }
  // Sets the VM's chat and microphone flags. Tests call it before joining, and the tile test shows
  // that the issued ticket carries both flags.
  void permit(bool chat, bool mic) {
    auto res = post("/__test/viewing/vms/" + vm_id + "/permissions",
                    {{"twoWayChat", chat}, {"microphonePermitted", mic}});
    ASSERT_EQ(res.result_int(), 204) << res.body();
  }
  // A joined session of the administrator: its id and its connection.
  std::pair<std::string, std::shared_ptr<fake_peer>> live(const std::string& conn = "c1") {
    auto [t, p] = joined(admin, conn);
    return {t["viewingSessionId"].get<std::string>(), p};
  }
  // The arguments are the session id, then the text only when one is given. For example, a chat
  // sends ["s1", "hi"] and a call sends ["s1"].
  hub_method_result call(const std::string& method, const std::string& sid, const std::string& conn = "c1",
                         std::optional<std::string> text = std::nullopt) {
    json args = json::array({sid});
    if (text) args.push_back(*text);
    return invoke(method, conn, admin, args);
  }
  // Collects the texts of every ChatMessage the peer received, in arrival order, and skips all
  // other targets.
  static std::vector<std::string> said(const fake_peer& p) {
    std::vector<std::string> out;
    for (const auto& [target, args] : p.received)
      if (target == "ChatMessage") out.push_back(args.at(0).get<std::string>());
    return out;
  }
  // Collects only the names of call events, such as MicCallAccepted or MicCallMuteChanged, without
  // their arguments.
  static std::vector<std::string> call_events(const fake_peer& p) {
    std::vector<std::string> out;
    for (const auto& [target, _] : p.received)
      if (target.starts_with("MicCall")) out.push_back(target);
    return out;
  }
  json record(const std::string& sid) {
    auto res = svc.get("/__test/viewing/sessions/" + sid + "/employee");
    // ASSERT cannot be used in a function that returns json, so a wrong status is only reported
    // and the body is parsed anyway.
    EXPECT_EQ(res.result_int(), 200) << res.body();
    return service_fixture::body(res);
  }
  // Returns the raw response because the tables check 204, 400, 404 and 409 separately.
  response employee_call(const std::string& sid, const std::string& action) {
    return post("/__test/viewing/sessions/" + sid + "/employee/call", {{"action", action}});
  }
  std::vector<audit_event> audits(const std::string& type) {
    audit_filter f;
    f.event_type = type;
    // A page of 100 is more than any test here produces.
    f.page_size = 100;
    return svc.state->audit.query(f).items;
  }
  // Rings when `start`, then the employee acts on the call in turn.
  void prepare_call(const std::string& sid, bool start, const std::vector<std::string>& acts) {
    if (start) {
      ASSERT_TRUE(call("StartMicCall", sid).has_value());
    }
    for (const auto& a : acts) ASSERT_EQ(employee_call(sid, a).result_int(), 204) << a;
  }
  std::vector<std::string> ended_calls(const std::string& sid) {
    std::vector<std::string> out;
    auto rec = record(sid);
    // A call that is still running has a null end and shows as "(on)". An ended call shows how it
    // ended, such as "cancelled" or "declined".
    for (const auto& c : rec["calls"]) out.push_back(c["ended"].is_null() ? "(on)" : c["ended"]);
    return out;
  }
};

// ---- chat ----

struct chat_case {
  // Each row gives the employee script posted first, whether chat is permitted, the messages sent
  // in order, and what each message must produce.
  const char* name;
  json script;
  bool permitted;
  std::vector<std::string> sent;
  std::vector<std::string> refusals;  // one per message; `accepted` when it was
  std::vector<std::string> replies;   // what the console hears back, in order
};
// Lets gtest print a failing row by its name instead of its bytes.
void PrintTo(const chat_case& c, std::ostream* os) { *os << c.name; }

class chat_rules : public conversation_fixture, public ::testing::WithParamInterface<chat_case> {};

// Builds the expected transcript as it goes. Each accepted message adds its trimmed text as the
// operator's line, then every reply heard after the pump follows it, and the service's record must
// match that order. For scripted_replies_then_echo the record reads one, Yes, two, On it, three,
// Received: three, four, Received: four.
TEST_P(chat_rules, a_message_is_accepted_only_when_permitted_and_well_formed_and_answered_per_the_script) {
  const auto& c = GetParam();
  permit(c.permitted, true);
  script(c.script);
  auto [sid, peer] = live();
  json transcript = json::array();
  // Counts the replies already copied into the transcript, so each round appends only the new
  // ones.
  std::size_t heard = 0;
  std::size_t audited = 0;
  for (std::size_t i = 0; i < c.sent.size(); ++i) {
    auto r = call("SendChatToAgent", sid, "c1", c.sent[i]);
    // `at` throws when a row lists fewer refusals than messages.
    ASSERT_EQ(refusal_of(r), c.refusals.at(i)) << "message " << i;
    if (r) {
      EXPECT_TRUE(r->is_null()) << "the completion carries no value";
      // The record keeps the trimmed text, so "  hi there \n" is stored as "hi there".
      transcript.push_back({{"from", "operator"}, {"text", trim_spaces(c.sent[i])}});
      ++audited;
    }
    // Replies reach the peer only after a pump, as the next test checks.
    pump();
    auto now = said(*peer);
    for (; heard < now.size(); ++heard) transcript.push_back({{"from", "employee"}, {"text", now[heard]}});
  }
  EXPECT_EQ(said(*peer), c.replies);
  json kept = json::array();
  auto rec = record(sid);
  for (const auto& line : rec["chat"]) {
    // Every kept line must carry a positive time, but only the sender and text are compared.
    EXPECT_GT(line["atMs"].get<std::int64_t>(), 0);
    kept.push_back({{"from", line["from"]}, {"text", line["text"]}});
  }
  EXPECT_EQ(kept, transcript);
  // Only accepted messages are audited; refused ones leave no ChatMessageSent event.
  EXPECT_EQ(audits("ChatMessageSent").size(), audited);
}

// Exactly at the 2000-character limit.
const std::string a2000(2000, 'a');
// Concatenates n copies. With "é", which is two bytes in UTF-8, 2000 copies make 4000 bytes yet
// still pass, so the limit counts characters, not bytes.
std::string repeated(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// The rows fix the order of checks: permission comes before length, and length before the script's
// refusal. A refused message takes no scripted reply: in a_refused_message_uses_no_scripted_reply,
// "one" gets Yes and "two" falls back to echo. Trimming happens before counting, so 2000 a's with
// three spaces on each side pass. A silent script accepts messages but its replies are never
// heard.
INSTANTIATE_TEST_SUITE_P(
    table, chat_rules,
    ::testing::Values(
        chat_case{"echo", json::object(), true, {"Hello"}, {accepted}, {"Received: Hello"}},
        chat_case{"not_permitted", json::object(), false, {"Hello"}, {chat_not_permitted}, {}},
        chat_case{
            "not_permitted_comes_before_the_length", json::object(), false, {"  "}, {chat_not_permitted}, {}},
        chat_case{"empty", json::object(), true, {""}, {bad_length}, {}},
        chat_case{"blank", json::object(), true, {" \t\n  "}, {bad_length}, {}},
        chat_case{"spaces_around_are_trimmed",
                  json::object(),
                  true,
                  {"  hi there \n"},
                  {accepted},
                  {"Received: hi there"}},
        chat_case{"exactly_2000", json::object(), true, {a2000}, {accepted}, {"Received: " + a2000}},
        chat_case{"too_long", json::object(), true, {a2000 + "a"}, {bad_length}, {}},
        chat_case{"2000_characters_of_two_bytes",
                  json::object(),
                  true,
                  {repeated("é", 2000)},
                  {accepted},
                  {"Received: " + repeated("é", 2000)}},
        chat_case{
            "2001_characters_of_two_bytes", json::object(), true, {repeated("é", 2001)}, {bad_length}, {}},
        chat_case{"spaces_do_not_count",
                  json::object(),
                  true,
                  {"   " + a2000 + "   "},
                  {accepted},
                  {"Received: " + a2000}},
        chat_case{"refused_by_the_script",
                  {{"chat", "refuse"}},
                  true,
                  {"Hello"},
                  {"The employee's chat window is closed."},
                  {}},
        chat_case{"refused_with_the_scripts_text",
                  {{"chat", "refuse"}, {"refusal", "Away until noon."}},
                  true,
                  {"Hello"},
                  {"Away until noon."},
                  {}},
        chat_case{
            "a_bad_message_is_refused_before_the_script", {{"chat", "refuse"}}, true, {""}, {bad_length}, {}},
        chat_case{"scripted_replies_then_echo",
                  {{"replies", {"Yes", "On it"}}},
                  true,
                  {"one", "two", "three", "four"},
                  {accepted, accepted, accepted, accepted},
                  {"Yes", "On it", "Received: three", "Received: four"}},
        chat_case{"a_refused_message_uses_no_scripted_reply",
                  {{"replies", {"Yes"}}},
                  true,
                  {" ", "one", "two"},
                  {bad_length, accepted, accepted},
                  {"Yes", "Received: two"}},
        chat_case{"silent",
                  {{"chat", "silent"}, {"replies", {"Yes"}}},
                  true,
                  {"one", "two"},
                  {accepted, accepted},
                  {}}),
    [](const auto& i) { return std::string{i.param.name}; });

// The hub answers the caller first. The reply is queued, and only a pump delivers it.
TEST_F(conversation_fixture, the_reply_reaches_the_console_only_after_the_message_was_accepted) {
  auto [sid, peer] = live();
  auto r = call("SendChatToAgent", sid, "c1", "ping");
  ASSERT_TRUE(r.has_value()) << r.error().message;
  // The completion is written when the handler returns: nothing may be on its way before it.
  EXPECT_TRUE(said(*peer).empty());
  pump();
  EXPECT_EQ(said(*peer), std::vector<std::string>{"Received: ping"});
}

// With a 200 ms delay, the first pump must bring no reply, and settle must see it once enough time
// has passed. A message whose session ends within the delay must never get a reply.
TEST_F(conversation_fixture, a_late_reply_waits_for_its_delay_and_is_dropped_when_the_session_ends_first) {
  script({{"replyDelayMs", 200}});
  auto [sid, peer] = live();
  ASSERT_TRUE(call("SendChatToAgent", sid, "c1", "one").has_value());
  pump();
  EXPECT_TRUE(said(*peer).empty()) << "no reply before its delay";
  EXPECT_TRUE(settle([&] { return !said(*peer).empty(); }));
  EXPECT_EQ(said(*peer), std::vector<std::string>{"Received: one"});

  ASSERT_TRUE(call("SendChatToAgent", sid, "c1", "two").has_value());
  ASSERT_EQ(post("/__test/viewing/sessions/" + sid + "/end", nullptr).result_int(), 204);
  // 300 ms is past the 200 ms delay, so any pending reply would have arrived by now.
  pump(300ms);
  EXPECT_EQ(said(*peer).size(), 1u);
  EXPECT_EQ(record(sid)["chat"].size(), 3u) << "one, its reply, two; no reply to two";
}

TEST_F(conversation_fixture, only_the_connection_that_joined_the_session_may_chat_or_call) {
  auto [sid, peer] = live();
  // A second connection of the same administrator, which never joined sid.
  auto other = connect("c2", admin);
  for (const auto& [method, text] : std::vector<std::pair<std::string, std::optional<std::string>>>{
           {"SendChatToAgent", "hi"}, {"StartMicCall", std::nullopt}, {"EndMicCall", std::nullopt}}) {
    EXPECT_EQ(refusal_of(call(method, sid, "c2", text)), not_joined) << method;
    // An unknown session id gets the same refusal as a session joined by another connection.
    EXPECT_EQ(refusal_of(call(method, "no-such-session", "c1", text)), not_joined) << method;
  }
  // A session id that is not a text gets a type message instead of the not-joined refusal.
  EXPECT_EQ(refusal_of(invoke("SendChatToAgent", "c1", admin, {sid, 5})),
            "The viewing session id must be a text.");
  // A refused call must leave no trace: no messages to either connection, no chat lines, and the
  // call still idle.
  pump();
  EXPECT_TRUE(other->received.empty());
  EXPECT_TRUE(peer->received.empty());
  EXPECT_TRUE(record(sid)["chat"].empty());
  EXPECT_EQ(record(sid)["call"], "idle");
}

// After the session ends, messages and calls get the same refusal as from a connection that never
// joined.
TEST_F(conversation_fixture, an_ended_session_takes_no_more_messages) {
  auto [sid, peer] = live();
  ASSERT_EQ(post("/__test/viewing/sessions/" + sid + "/end", nullptr).result_int(), 204);
  EXPECT_EQ(refusal_of(call("SendChatToAgent", sid, "c1", "hi")), not_joined);
  EXPECT_EQ(refusal_of(call("StartMicCall", sid)), not_joined);
}

TEST_F(conversation_fixture, an_accepted_message_is_audited_with_its_length_and_never_its_text) {
  auto [sid, peer] = live();
  ASSERT_TRUE(call("SendChatToAgent", sid, "c1", "  secret plan é ").has_value());
  auto list = audits("ChatMessageSent");
  ASSERT_EQ(list.size(), 1u);
  // The length is of the trimmed text in characters. "secret plan é" counts 13, though its UTF-8
  // bytes would make 14, and the words themselves never appear in the audit.
  EXPECT_EQ(list[0].metadata, "length=13");
  EXPECT_EQ(list[0].vm_id, vm_id);
  EXPECT_EQ(list[0].actor_id, subject(admin));
  EXPECT_EQ(list[0].result, "Success");
}

// Employee lines are posted through test control and reach the console without a pump. An empty or
// non-text text gets 400, and an unknown or ended session gets 404. The record stays readable
// after the session ends.
TEST_F(conversation_fixture, the_employee_writes_through_test_control_to_a_live_session_only) {
  auto [sid, peer] = live();
  auto res = post("/__test/viewing/sessions/" + sid + "/employee/chat", {{"text", "Can you see my screen?"}});
  ASSERT_EQ(res.result_int(), 204) << res.body();
  EXPECT_EQ(said(*peer), std::vector<std::string>{"Can you see my screen?"});
  auto chat = record(sid)["chat"];
  ASSERT_EQ(chat.size(), 1u);
  EXPECT_EQ(chat[0]["from"], "employee");

  EXPECT_EQ(post("/__test/viewing/sessions/" + sid + "/employee/chat", {{"text", ""}}).result_int(), 400);
  EXPECT_EQ(post("/__test/viewing/sessions/" + sid + "/employee/chat", {{"text", 3}}).result_int(), 400);
  EXPECT_EQ(post("/__test/viewing/sessions/no-such/employee/chat", {{"text", "x"}}).result_int(), 404);
  ASSERT_EQ(post("/__test/viewing/sessions/" + sid + "/end", nullptr).result_int(), 204);
  EXPECT_EQ(post("/__test/viewing/sessions/" + sid + "/employee/chat", {{"text", "x"}}).result_int(), 404);
  EXPECT_EQ(record(sid)["chat"].size(), 1u) << "the transcript outlives the session";
  EXPECT_EQ(svc.get("/__test/viewing/sessions/no-such/employee").result_int(), 404);
}

// ---- voice call ----

TEST_F(conversation_fixture, a_call_rings_and_a_second_start_is_refused_while_it_rings_or_is_on) {
  // Starting a call only rings it. The record shows "ringing" with one call entry that has started
  // but not ended. A second start is refused both while ringing and after the accept, and only one
  // MicCallStarted audit is written.
  auto [sid, peer] = live();
  auto r = call("StartMicCall", sid);
  ASSERT_TRUE(r.has_value()) << r.error().message;
  EXPECT_TRUE(r->is_null());
  auto rec = record(sid);
  EXPECT_EQ(rec["call"], "ringing");
  ASSERT_EQ(rec["calls"].size(), 1u);
  EXPECT_GT(rec["calls"][0]["startedMs"].get<std::int64_t>(), 0);
  EXPECT_TRUE(rec["calls"][0]["ended"].is_null());
  EXPECT_EQ(refusal_of(call("StartMicCall", sid)), "A call is already in progress.");
  ASSERT_EQ(employee_call(sid, "accept").result_int(), 204);
  EXPECT_EQ(refusal_of(call("StartMicCall", sid)), "A call is already in progress.");
  EXPECT_EQ(record(sid)["calls"].size(), 1u);
  EXPECT_EQ(audits("MicCallStarted").size(), 1u);
  pump(50ms);
  // The console hears only the employee's accept; the start itself sends the console nothing.
  EXPECT_EQ(call_events(*peer), std::vector<std::string>{"MicCallAccepted"})
      << "a ringing script does nothing";
}

// Without the microphone flag, the start is refused and nothing is recorded or audited. Chat is
// still permitted and keeps working.
TEST_F(conversation_fixture, a_call_is_refused_when_the_ticket_does_not_permit_the_microphone) {
  permit(true, false);
  auto [sid, peer] = live();
  auto text = refusal_of(call("StartMicCall", sid));
  EXPECT_NE(text.find("microphone_not_permitted"), std::string::npos);
  EXPECT_EQ(text, mic_not_permitted);
  EXPECT_EQ(record(sid)["call"], "idle");
  EXPECT_TRUE(audits("MicCallStarted").empty());
  EXPECT_TRUE(call("SendChatToAgent", sid, "c1", "chat is still fine").has_value());
}

struct call_act_case {
  // Each row gives the acts taken first, whether a call was started, and the act under test with
  // its expected status and console event. It also gives the call's state, mute flag and end after
  // the act.
  const char* name;
  std::vector<std::string> before;  // employee acts after the call was started
  bool start = true;
  std::string action;
  int status;
  std::string event;  // sent to the console, when the act is taken
  std::string call;   // afterwards
  bool muted = false;
  // "(on)" means the call is not ended, so no MicCallEnded audit is expected.
  std::string ended = "(on)";  // the call's end, afterwards
};
void PrintTo(const call_act_case& c, std::ostream* os) { *os << c.name; }

class call_acts : public conversation_fixture, public ::testing::WithParamInterface<call_act_case> {};

// Only the console events sent by the act itself count, taken from the peer's list past the size
// noted before the act. A refused act must send nothing, and its 409 text names the state it
// needed: accept and decline need a ringing call, while end, mute and unmute need a connected one.
TEST_P(call_acts, the_employee_acts_only_on_a_call_in_the_state_the_act_needs) {
  const auto& c = GetParam();
  auto [sid, peer] = live();
  prepare_call(sid, c.start, c.before);
  // The ASSERTs in prepare_call return only from that helper, so the test stops here when one of
  // them failed.
  if (HasFatalFailure()) return;
  auto events_before = peer->received.size();
  auto res = employee_call(sid, c.action);
  ASSERT_EQ(res.result_int(), c.status) << res.body();
  std::vector<std::pair<std::string, json>> sent(peer->received.begin() + events_before,
                                                 peer->received.end());
  if (c.event.empty()) {
    EXPECT_TRUE(sent.empty());
    if (c.status == 409) {
      auto msg = service_fixture::body(res)["message"].get<std::string>();
      EXPECT_EQ(msg, c.action == "accept" || c.action == "decline" ? "No call is ringing."
                                                                   : "No call is connected.");
    }
  } else {
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, c.event);
    // A mute change carries two arguments. The first is who changed it: the employee's name, or
    // the VM id when the name is empty. The second is the new mute flag.
    if (c.event == "MicCallMuteChanged") {
      ASSERT_EQ(sent[0].second.size(), 2u);
      EXPECT_EQ(sent[0].second[1], c.muted);
      auto vm = svc.state->fleet.get(vm_id);
      EXPECT_EQ(sent[0].second[0], vm->employee_name.empty() ? vm_id : vm->employee_name);
    } else {
      EXPECT_TRUE(sent[0].second.empty());
    }
  }
  auto rec = record(sid);
  EXPECT_EQ(rec["call"], c.call);
  EXPECT_EQ(rec["muted"], c.muted);
  // Without a start there is no call entry to check.
  if (c.start) {
    EXPECT_EQ(ended_calls(sid), std::vector<std::string>{c.ended});
  }
  // Exactly one MicCallEnded audit is expected when the row gives an end, with how= set to that
  // end.
  std::size_t ends = c.ended == "(on)" ? 0u : 1u;
  EXPECT_EQ(audits("MicCallEnded").size(), ends);
  if (ends) {
    EXPECT_EQ(audits("MicCallEnded")[0].metadata, "how=" + c.ended);
  }
}

// The rows walk the call's states. A ringing call takes accept or decline, a connected call takes
// end, mute and unmute, and an idle one takes none. Ending a muted call clears the mute. An act
// name the service does not know gets 400 and leaves the call ringing.
INSTANTIATE_TEST_SUITE_P(
    table, call_acts,
    ::testing::Values(
        call_act_case{"accept_a_ringing_call", {}, true, "accept", 204, "MicCallAccepted", "connected"},
        call_act_case{
            "decline_a_ringing_call", {}, true, "decline", 204, "MicCallDeclined", "idle", false, "declined"},
        call_act_case{"end_a_ringing_call", {}, true, "end", 409, "", "ringing"},
        call_act_case{"mute_a_ringing_call", {}, true, "mute", 409, "", "ringing"},
        call_act_case{"accept_a_connected_call", {"accept"}, true, "accept", 409, "", "connected"},
        call_act_case{"decline_a_connected_call", {"accept"}, true, "decline", 409, "", "connected"},
        call_act_case{"end_a_connected_call",
                      {"accept"},
                      true,
                      "end",
                      204,
                      "MicCallEnded",
                      "idle",
                      false,
                      "ended-by-employee"},
        call_act_case{"mute", {"accept"}, true, "mute", 204, "MicCallMuteChanged", "connected", true},
        call_act_case{
            "unmute", {"accept", "mute"}, true, "unmute", 204, "MicCallMuteChanged", "connected", false},
        call_act_case{"ending_a_muted_call_unmutes",
                      {"accept", "mute"},
                      true,
                      "end",
                      204,
                      "MicCallEnded",
                      "idle",
                      false,
                      "ended-by-employee"},
        call_act_case{"accept_without_a_call", {}, false, "accept", 409, "", "idle"},
        call_act_case{"unmute_without_a_call", {}, false, "unmute", 409, "", "idle"},
        call_act_case{
            "accept_a_declined_call", {"decline"}, true, "accept", 409, "", "idle", false, "declined"},
        call_act_case{"an_unknown_act", {}, true, "hang-up", 400, "", "ringing"}),
    [](const auto& i) { return std::string{i.param.name}; });

// Call acts on an unknown session, or on one already ended, get 404, even if its call was ringing
// when it ended.
TEST_F(conversation_fixture, the_employees_call_acts_need_a_live_session) {
  EXPECT_EQ(employee_call("no-such", "accept").result_int(), 404);
  auto [sid, peer] = live();
  ASSERT_TRUE(call("StartMicCall", sid).has_value());
  ASSERT_EQ(post("/__test/viewing/sessions/" + sid + "/end", nullptr).result_int(), 204);
  EXPECT_EQ(employee_call(sid, "accept").result_int(), 404);
}

struct hang_up_case {
  // The expected ends of the calls in order; empty when no call was ever started.
  const char* name;
  std::vector<std::string> before;  // employee acts after the start; none: no call at all
  bool start;
  std::vector<std::string> ended;
};
void PrintTo(const hang_up_case& c, std::ostream* os) { *os << c.name; }

class console_ends : public conversation_fixture, public ::testing::WithParamInterface<hang_up_case> {};

TEST_P(console_ends, the_console_ends_a_call_without_an_event_back_and_ending_no_call_completes) {
  const auto& c = GetParam();
  auto [sid, peer] = live();
  prepare_call(sid, c.start, c.before);
  if (HasFatalFailure()) return;
  auto events_before = peer->received.size();
  // The second EndMicCall finds no call to end. It must still complete with null and must not add
  // a second audit.
  for (int i = 0; i < 2; ++i) {
    auto r = call("EndMicCall", sid);
    ASSERT_TRUE(r.has_value()) << r.error().message;
    EXPECT_TRUE(r->is_null());
  }
  pump();
  // Ending a call from the console sends the console no event back.
  EXPECT_EQ(peer->received.size(), events_before);
  auto rec = record(sid);
  EXPECT_EQ(rec["call"], "idle");
  EXPECT_EQ(rec["muted"], false);
  EXPECT_EQ(ended_calls(sid), c.ended);
  auto ends = audits("MicCallEnded");
  ASSERT_EQ(ends.size(), c.ended.size()) << "one end per call, the repeat changes nothing";
  if (!c.ended.empty()) {
    // Each row has at most one call, so the first audit and the last end refer to the same call.
    EXPECT_EQ(ends.front().metadata, "how=" + c.ended.back());
  }
  // And a new call may ring right away.
  EXPECT_TRUE(call("StartMicCall", sid).has_value());
}

// Ending a ringing call is recorded as cancelled, and ending a connected or muted one as
// ended-by-operator. After a decline the call is already over and keeps "declined".
INSTANTIATE_TEST_SUITE_P(
    table, console_ends,
    ::testing::Values(hang_up_case{"cancel_a_ringing_call", {}, true, {"cancelled"}},
                      hang_up_case{"hang_up_a_connected_call", {"accept"}, true, {"ended-by-operator"}},
                      hang_up_case{"hang_up_a_muted_call", {"accept", "mute"}, true, {"ended-by-operator"}},
                      hang_up_case{"no_call_at_all", {}, false, {}},
                      hang_up_case{"after_a_decline", {"decline"}, true, {"declined"}}),
    [](const auto& i) { return std::string{i.param.name}; });

struct scripted_call_case {
  const char* name;
  json script;
  std::vector<std::string> events;
  std::string call;
};
void PrintTo(const scripted_call_case& c, std::ostream* os) { *os << c.name; }

class scripted_calls : public conversation_fixture,
                       public ::testing::WithParamInterface<scripted_call_case> {};

TEST_P(scripted_calls, the_scripted_employee_answers_a_call_after_its_delay) {
  const auto& c = GetParam();
  script(c.script);
  auto [sid, peer] = live();
  ASSERT_TRUE(call("StartMicCall", sid).has_value());
  // This check runs before any pump: the scripted answer must not reach the console ahead of the
  // start's completion.
  EXPECT_TRUE(call_events(*peer).empty()) << "nothing before the start's completion";
  if (c.events.empty()) {
    // A ringing script should send nothing, so the test simply waits 100 ms and expects no events.
    pump(100ms);
  } else {
    EXPECT_TRUE(settle([&] { return !call_events(*peer).empty(); }));
  }
  EXPECT_EQ(call_events(*peer), c.events);
  EXPECT_EQ(record(sid)["call"], c.call);
}

// accepts_later delays the answer by 60 ms, which settle waits out.
INSTANTIATE_TEST_SUITE_P(
    table, scripted_calls,
    ::testing::Values(scripted_call_case{"rings_until_told", {{"call", "ring"}}, {}, "ringing"},
                      scripted_call_case{"accepts", {{"call", "accept"}}, {"MicCallAccepted"}, "connected"},
                      scripted_call_case{"declines", {{"call", "decline"}}, {"MicCallDeclined"}, "idle"},
                      scripted_call_case{"accepts_later",
                                         {{"call", "accept"}, {"callDelayMs", 60}},
                                         {"MicCallAccepted"},
                                         "connected"}),
    [](const auto& i) { return std::string{i.param.name}; });

// Cancelling within the 50 ms delay must stop the scripted accept. After 150 ms no event has come,
// and the call stays cancelled rather than connected.
TEST_F(conversation_fixture, a_call_cancelled_before_the_scripted_answer_is_not_answered) {
  script({{"call", "accept"}, {"callDelayMs", 50}});
  auto [sid, peer] = live();
  ASSERT_TRUE(call("StartMicCall", sid).has_value());
  ASSERT_TRUE(call("EndMicCall", sid).has_value());
  pump(150ms);
  EXPECT_TRUE(call_events(*peer).empty());
  EXPECT_EQ(ended_calls(sid), std::vector<std::string>{"cancelled"});
}

// Ending the session ends its connected, muted call as session-ended and clears the mute. The chat
// keeps only the operator's line because no pump delivered the echo before the end.
TEST_F(conversation_fixture, the_sessions_end_puts_its_call_to_rest_and_keeps_its_record) {
  auto [sid, peer] = live();
  ASSERT_TRUE(call("SendChatToAgent", sid, "c1", "hello").has_value());
  ASSERT_TRUE(call("StartMicCall", sid).has_value());
  ASSERT_EQ(employee_call(sid, "accept").result_int(), 204);
  ASSERT_EQ(employee_call(sid, "mute").result_int(), 204);
  ASSERT_EQ(post("/__test/viewing/sessions/" + sid + "/end", nullptr).result_int(), 204);
  auto rec = record(sid);
  EXPECT_EQ(rec["call"], "idle");
  EXPECT_EQ(rec["muted"], false);
  EXPECT_EQ(ended_calls(sid), std::vector<std::string>{"session-ended"});
  EXPECT_EQ(rec["chat"].size(), 1u) << "the reply was not yet posted when the session ended";
  auto ends = audits("MicCallEnded");
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(ends[0].metadata, "how=session-ended");
}

TEST_F(conversation_fixture, a_stopped_session_puts_its_call_to_rest_too) {
  auto [sid, peer] = live();
  ASSERT_TRUE(call("StartMicCall", sid).has_value());
  // Stopping the session through the public API, with a reason, has the same effect on the call as
  // the test-control end.
  ASSERT_EQ(post("/api/viewing-sessions/" + sid + "/stop", {{"reason", "Closed"}}, admin).result_int(), 204);
  EXPECT_EQ(record(sid)["call"], "idle");
  EXPECT_EQ(ended_calls(sid), std::vector<std::string>{"session-ended"});
}

// ---- tickets and the script ----

TEST_F(conversation_fixture, a_tiles_ticket_carries_the_chat_and_microphone_flags_too) {
  // Runs once with both flags off, then once with both on. Each pass joins through its own
  // connection id.
  for (bool on : {false, true}) {
    permit(on, on);
    auto t = ticket(admin, {}, {{"purpose", "tile"}});
    EXPECT_EQ(t["twoWayChat"], on);
    EXPECT_EQ(t["microphonePermitted"], on);
    auto p = connect(on ? "tile-on" : "tile-off", admin);
    ASSERT_TRUE(invoke("JoinViewingSession", p->connection_id(), admin, {t["viewingSessionId"], t["token"]})
                    .has_value());
    auto sid = t["viewingSessionId"].get<std::string>();
    EXPECT_EQ(refusal_of(call("SendChatToAgent", sid, p->connection_id(), "hi")),
              on ? accepted : chat_not_permitted);
    // Here, accepted means refusal_of saw a successful start.
    EXPECT_EQ(refusal_of(call("StartMicCall", sid, p->connection_id())), on ? accepted : mic_not_permitted);
  }
}

struct script_case {
  const char* name;
  json body;
  std::string message;
};
void PrintTo(const script_case& c, std::ostream* os) { *os << c.name; }

class script_rules : public conversation_fixture, public ::testing::WithParamInterface<script_case> {};

// A known script is set first, so the test can show that a refused post leaves chat at "silent".
TEST_P(script_rules, a_script_with_a_bad_member_is_refused_and_changes_nothing) {
  const auto& c = GetParam();
  script({{"chat", "silent"}});
  auto res = post("/__test/viewing/employee", c.body);
  ASSERT_EQ(res.result_int(), 400) << res.body();
  EXPECT_EQ(service_fixture::body(res)["message"], c.message);
  EXPECT_EQ(service_fixture::body(svc.get("/__test/viewing/employee"))["chat"], "silent");
}

// Each message names the bad member. Delays must be whole milliseconds from 0 to 3600000, so -1,
// 1.5 and 3600001 all fail.
INSTANTIATE_TEST_SUITE_P(
    table, script_rules,
    ::testing::Values(
        script_case{
            "unknown_chat", {{"chat", "shout"}}, "\"chat\" must be \"echo\", \"silent\" or \"refuse\"."},
        script_case{
            "chat_not_a_text", {{"chat", true}}, "\"chat\" must be \"echo\", \"silent\" or \"refuse\"."},
        script_case{"empty_refusal", {{"refusal", ""}}, "\"refusal\" must be a text that is not empty."},
        script_case{"replies_not_a_list", {{"replies", "Yes"}}, "\"replies\" must be a list of texts."},
        script_case{"a_reply_not_a_text",
                    {{"replies", {"Yes", 2}}},
                    "\"replies\" must be a list of texts that are not empty."},
        script_case{"negative_delay",
                    {{"replyDelayMs", -1}},
                    "\"replyDelayMs\" must be a whole number of milliseconds from 0 to 3600000."},
        script_case{"fractional_delay",
                    {{"callDelayMs", 1.5}},
                    "\"callDelayMs\" must be a whole number of milliseconds from 0 to 3600000."},
        script_case{"delay_too_long",
                    {{"callDelayMs", 3600001}},
                    "\"callDelayMs\" must be a whole number of milliseconds from 0 to 3600000."},
        script_case{
            "unknown_call", {{"call", "hang-up"}}, "\"call\" must be \"ring\", \"accept\" or \"decline\"."},
        script_case{"unknown_member",
                    {{"reply", "Yes"}},
                    "\"reply\" is not a member of the script (chat, refusal, replies, replyDelayMs, call, "
                    "callDelayMs)."}),
    [](const auto& i) { return std::string{i.param.name}; });

TEST_F(conversation_fixture, a_script_leaves_out_what_it_does_not_set_and_a_reset_restores_the_defaults) {
  script({{"chat", "refuse"},
          {"refusal", "Busy."},
          {"replies", {"a"}},
          {"replyDelayMs", 5},
          {"call", "accept"},
          {"callDelayMs", 7}});
  auto set = service_fixture::body(svc.get("/__test/viewing/employee"));
  EXPECT_EQ(set, (json{{"chat", "refuse"},
                       {"refusal", "Busy."},
                       {"replies", {"a"}},
                       {"replyDelayMs", 5},
                       {"call", "accept"},
                       {"callDelayMs", 7}}));
  // Posting only call replaces the whole script, so every other member returns to its default.
  script({{"call", "decline"}});
  auto defaults = json{{"chat", "echo"},           {"refusal", "The employee's chat window is closed."},
                       {"replies", json::array()}, {"replyDelayMs", 0},
                       {"call", "ring"},           {"callDelayMs", 0}};
  auto expected = defaults;
  expected["call"] = "decline";
  EXPECT_EQ(service_fixture::body(svc.get("/__test/viewing/employee")), expected);

  script({{"chat", "refuse"}});
  auto [sid, peer] = live();
  // Test-control employee chat still works when the script refuses the operator's chat.
  ASSERT_EQ(post("/__test/viewing/sessions/" + sid + "/employee/chat", {{"text", "x"}}).result_int(), 204);
  // The reset restores the default script and forgets the session records.
  ASSERT_EQ(svc.call(http::verb::post, "/__test/reset").res.result_int(), 204);
  // Sets the VM's status to Online again after the reset, ahead of the fresh join below.
  svc.state->fleet.update_status(vm_id, "Online", std::nullopt);
  EXPECT_EQ(service_fixture::body(svc.get("/__test/viewing/employee")), defaults);
  EXPECT_EQ(svc.get("/__test/viewing/sessions/" + sid + "/employee").result_int(), 404)
      << "records are forgotten";

  // Joins under a new connection id and expects the default echo answer.
  auto [fresh, p2] = live("c9");
  EXPECT_TRUE(call("SendChatToAgent", fresh, "c9", "after reset").has_value()) << "echo again";
  pump();
  EXPECT_EQ(said(*p2), std::vector<std::string>{"Received: after reset"});
}

// ---- the desk alone ----

TEST(employee_desk_test, a_scripted_act_for_a_call_that_was_cancelled_does_not_touch_the_next_call) {
  // Each ring gets its own number. An act carrying the cancelled call's number is refused and
  // leaves the new call ringing, while the new call's number connects it.
  employee_desk desk;
  auto first = desk.ring("s");
  ASSERT_TRUE(first);
  ASSERT_EQ(desk.operator_ended("s"), "cancelled");
  auto second = desk.ring("s");
  ASSERT_TRUE(second);
  EXPECT_NE(first->number, second->number);
  EXPECT_FALSE(desk.employee_acts("s", employee_call_action::accept, first->number));
  EXPECT_EQ(desk.call_of("s"), employee_desk::call_state::ringing);
  auto taken = desk.employee_acts("s", employee_call_action::accept, second->number);
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->event, "MicCallAccepted");
  EXPECT_EQ(desk.call_of("s"), employee_desk::call_state::connected);
}

TEST(employee_desk_test, scripted_replies_run_out_across_sessions_and_a_new_script_starts_them_again) {
  // Scripted replies form one list for the whole desk. Session a takes "first", then session b
  // gets the echo, and setting the script again starts the list over.
  employee_desk desk;
  employee_script s;
  s.replies = {"first"};
  desk.set_script(s);
  EXPECT_EQ(desk.operator_wrote("a", "x")->reply, "first");
  EXPECT_EQ(desk.operator_wrote("b", "y")->reply, "Received: y");
  desk.set_script(s);
  EXPECT_EQ(desk.operator_wrote("b", "z")->reply, "first");
}
}  // namespace
}  // namespace vt::demo
