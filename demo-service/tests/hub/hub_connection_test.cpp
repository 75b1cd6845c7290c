/*
 * Drives a hub_connection only through receive, sent and tick calls that carry explicit time
 * points, then checks the records it hands back for sending and its opened and close flags. The
 * fixture builds a four-method table and a connection whose times are all offsets from t0, so the
 * tests control timing through arguments and never wait on a real clock. A connection must see the
 * handshake before anything else, so open() runs that handshake and later tests begin with an
 * opened connection. Parameterised tables cover the outcomes of invocations, the malformed input
 * that closes the connection, and the keep-alive choice between pinging and timing out.
 */
#include "hub/hub_connection.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace vt::demo {
namespace {
using json = nlohmann::json;
using namespace std::chrono_literals;
using clock_type = hub_connection::clock;
// One-character string holding the separator; a JSON text followed by it forms one complete record
// on the wire.
const std::string RS{hub_record_separator};

// Each outgoing record is one JSON text plus a trailing separator. The expectations check for that
// separator, and then exactly the final character is stripped before parsing.
json parse_record(const std::string& r) {
  EXPECT_FALSE(r.empty());
  EXPECT_EQ(r.back(), hub_record_separator);
  return json::parse(r.substr(0, r.size() - 1));
}

// A connection with a fake clock and a small method table.
struct fixture : ::testing::Test {
  hub_method_table methods;
  // Every instant in these tests is written as t0 plus an offset, for example t0 + 15s.
  clock_type::time_point t0 = clock_type::time_point{} + 1000h;
  // The 15 s and 30 s values are the handshake, ping and client-timeout limits that the keep-alive
  // and handshake tests below rely on.
  hub_timing timing{15s, 30s, 15s};

  fixture() {
    // Declared with two parameters, and the too_few_arguments case shows the count is checked
    // before the lambda runs, so indexing arguments[0] and [1] is within range. Non-integer input
    // returns a hub_method_error, and its text appears after "HubException: " in the completion.
    methods.add("Add", 2, [](const hub_call& c) -> hub_method_result {
      if (!c.arguments[0].is_number_integer() || !c.arguments[1].is_number_integer())
        return std::unexpected(hub_method_error{"numbers_expected"});
      return json(c.arguments[0].get<int>() + c.arguments[1].get<int>());
    });
    // Echoes the connection id and the caller's subject, which make() sets to "conn-1" and
    // "admin-1".
    methods.add("WhoAmI", 0, [](const hub_call& c) -> hub_method_result {
      return json{{"connectionId", c.connection_id}, {"sub", c.caller.subject}};
    });
    // A discarded json value means no result: the no_result case expects a completion with no
    // "result" member, which differs from a null result.
    methods.add("Nothing", 0,
                [](const hub_call&) -> hub_method_result { return json(json::value_t::discarded); });
    // The exception's text must never reach the client; exception_details_stay_on_the_server
    // expects only the generic message.
    methods.add("Throws", 0,
                [](const hub_call&) -> hub_method_result { throw std::runtime_error("secret detail"); });
  }

  // Builds a connection that has not yet received a handshake. The 2000-byte inputs below go past
  // the final argument, 1024, and are refused as too large.
  hub_connection make() {
    return hub_connection{"conn-1", hub_principal{"admin-1", "Administrator", "Ada"}, methods, timing, t0,
                          1024};
  }
  // Handshakes with json version 1 at t0 and drops the "{}" reply, so the connection last received
  // at t0.
  hub_connection open() {
    auto c = make();
    auto out = c.receive(R"({"protocol":"json","version":1})" + RS, t0);
    EXPECT_TRUE(out.opened);
    return c;
  }
};

// Version 2 is accepted as well, and the success reply is exactly an empty object plus the
// separator.
TEST_F(fixture, a_good_handshake_answers_an_empty_object_and_opens) {
  auto c = make();
  auto out = c.receive(R"({"protocol":"json","version":2})" + RS, t0);
  EXPECT_TRUE(out.opened);
  EXPECT_FALSE(out.close);
  ASSERT_EQ(out.records.size(), 1u);
  EXPECT_EQ(out.records[0], "{}" + RS);
  EXPECT_EQ(c.protocol_version(), 2);
}

// Once a handshake is refused the connection stays closed, and later input, even a ping, yields no
// records.
TEST_F(fixture, a_bad_handshake_answers_its_error_and_closes) {
  auto c = make();
  auto out = c.receive(R"({"protocol":"messagepack","version":1})" + RS, t0);
  EXPECT_FALSE(out.opened);
  EXPECT_TRUE(out.close);
  ASSERT_EQ(out.records.size(), 1u);
  EXPECT_EQ(parse_record(out.records[0])["error"], "The protocol 'messagepack' is not supported.");
  EXPECT_TRUE(c.closed());
  EXPECT_TRUE(c.receive(R"({"type":6})" + RS, t0).records.empty());
}

// The first chunk holds no separator, so it is buffered and produces nothing until the rest of the
// record arrives.
TEST_F(fixture, a_handshake_split_over_two_messages_still_opens) {
  auto c = make();
  EXPECT_TRUE(c.receive(R"({"protocol":"js)", t0).records.empty());
  auto out = c.receive(R"(on","version":1})" + RS, t0);
  EXPECT_TRUE(out.opened);
}

// A record that follows the handshake in the same chunk is handled after it: record 0 is the
// handshake reply, and record 1 completes Add(2,3) with 5.
TEST_F(fixture, messages_sent_with_the_handshake_are_handled_after_it) {
  auto c = make();
  auto out = c.receive(R"({"protocol":"json","version":1})" + RS +
                           R"({"type":1,"invocationId":"1","target":"Add","arguments":[2,3]})" + RS,
                       t0);
  EXPECT_TRUE(out.opened);
  ASSERT_EQ(out.records.size(), 2u);
  EXPECT_EQ(parse_record(out.records[1]), json::parse(R"({"type":3,"invocationId":"1","result":5})"));
}

struct invocation_case {
  const char* name;
  std::string message;
  std::string expected;  // the completion, or "" for no answer
};

// Mixing in the fixture gives each parameterised case access to open() and the method table.
class invocations : public fixture, public ::testing::WithParamInterface<invocation_case> {};

// None of these messages closes the connection. An empty expected string means the message must
// produce no record.
TEST_P(invocations, complete_with_a_result_or_an_error_text) {
  auto c = open();
  auto out = c.receive(GetParam().message + RS, t0);
  EXPECT_FALSE(out.close);
  if (GetParam().expected.empty()) {
    EXPECT_TRUE(out.records.empty());
  } else {
    ASSERT_EQ(out.records.size(), 1u);
    EXPECT_EQ(parse_record(out.records[0]), json::parse(GetParam().expected));
  }
}

// Lookup, argument-count and stream mismatches use the "Failed to invoke" wording, while errors
// raised inside a method use "An unexpected error occurred". An invocation with no invocationId is
// fire-and-forget and is never answered, even for an unknown target. Stream items, cancels, client
// completions and unknown types are dropped without closing.
INSTANTIATE_TEST_SUITE_P(
    table, invocations,
    ::testing::Values(
        invocation_case{"result", R"({"type":1,"invocationId":"1","target":"Add","arguments":[1,2]})",
                        R"({"type":3,"invocationId":"1","result":3})"},
        invocation_case{
            "caller_and_connection_reach_the_method",
            R"({"type":1,"invocationId":"2","target":"WhoAmI","arguments":[]})",
            R"({"type":3,"invocationId":"2","result":{"connectionId":"conn-1","sub":"admin-1"}})"},
        invocation_case{"no_result", R"({"type":1,"invocationId":"3","target":"Nothing","arguments":[]})",
                        R"({"type":3,"invocationId":"3"})"},
        invocation_case{
            "method_error_reaches_the_caller",
            R"({"type":1,"invocationId":"4","target":"Add","arguments":["a",2]})",
            R"({"type":3,"invocationId":"4","error":"An unexpected error occurred invoking 'Add' on the server. HubException: numbers_expected"})"},
        invocation_case{
            "unknown_method", R"({"type":1,"invocationId":"5","target":"Nope","arguments":[]})",
            R"({"type":3,"invocationId":"5","error":"Failed to invoke 'Nope' due to an error on the server. HubException: Method does not exist."})"},
        invocation_case{
            "method_names_are_case_sensitive",
            R"({"type":1,"invocationId":"6","target":"add","arguments":[1,2]})",
            R"({"type":3,"invocationId":"6","error":"Failed to invoke 'add' due to an error on the server. HubException: Method does not exist."})"},
        invocation_case{
            "too_few_arguments", R"({"type":1,"invocationId":"7","target":"Add","arguments":[1]})",
            R"({"type":3,"invocationId":"7","error":"Failed to invoke 'Add' due to an error on the server. InvalidDataException: Invocation provides 1 argument(s) but target expects 2."})"},
        invocation_case{
            "exception_details_stay_on_the_server",
            R"({"type":1,"invocationId":"8","target":"Throws","arguments":[]})",
            R"({"type":3,"invocationId":"8","error":"An unexpected error occurred invoking 'Throws' on the server."})"},
        invocation_case{
            "client_streams_refused",
            R"({"type":1,"invocationId":"9","target":"Add","arguments":[1,2],"streamIds":["s"]})",
            R"({"type":3,"invocationId":"9","error":"Failed to invoke 'Add' due to an error on the server. HubException: Client sent 1 stream(s), Hub method expects 0."})"},
        invocation_case{
            "stream_invocation_of_a_plain_method",
            R"({"type":4,"invocationId":"10","target":"Add","arguments":[1,2]})",
            R"({"type":3,"invocationId":"10","error":"Failed to invoke 'Add' due to an error on the server. HubException: The client attempted to invoke the non-streaming method 'Add' in a streaming fashion."})"},
        invocation_case{
            "stream_invocation_of_an_unknown_method",
            R"({"type":4,"invocationId":"11","target":"Nope","arguments":[]})",
            R"({"type":3,"invocationId":"11","error":"Failed to invoke 'Nope' due to an error on the server. HubException: Method does not exist."})"},
        invocation_case{"fire_and_forget_gets_no_completion",
                        R"({"type":1,"target":"Add","arguments":[1,2]})", ""},
        invocation_case{"fire_and_forget_unknown_is_ignored", R"({"type":1,"target":"Nope","arguments":[]})",
                        ""},
        invocation_case{"ping_needs_no_answer", R"({"type":6})", ""},
        invocation_case{"stream_item_ignored", R"({"type":2,"invocationId":"1","item":1})", ""},
        invocation_case{"cancel_ignored", R"({"type":5,"invocationId":"1"})", ""},
        invocation_case{"client_completion_ignored", R"({"type":3,"invocationId":"1","result":1})", ""},
        invocation_case{"future_type_ignored", R"({"type":99})", ""}),
    [](const auto& info) { return std::string{info.param.name}; });

struct malformed_case {
  const char* name;
  std::string bytes;
  std::string error;
};

class malformed_frames : public fixture, public ::testing::WithParamInterface<malformed_case> {};

// Each malformed input ends in a type 7 close record with allowReconnect false, and the connection
// then reports itself closed.
TEST_P(malformed_frames, close_the_connection_with_a_close_message) {
  auto c = open();
  auto out = c.receive(GetParam().bytes, t0);
  EXPECT_TRUE(out.close);
  ASSERT_FALSE(out.records.empty());
  auto last = parse_record(out.records.back());
  EXPECT_EQ(last["type"], 7);
  EXPECT_EQ(last["error"], GetParam().error);
  EXPECT_EQ(last["allowReconnect"], false);
  EXPECT_TRUE(c.closed());
}

// A raw separator inside a string cuts the record in two, so the first part is not valid JSON. The
// 2000 spaces carry no separator and go past the 1024 limit before any record completes.
INSTANTIATE_TEST_SUITE_P(
    table, malformed_frames,
    ::testing::Values(
        malformed_case{
            "not_json", "nonsense" + RS,
            "Connection closed with an error. InvalidDataException: The message is not valid JSON."},
        malformed_case{
            "raw_separator_inside_a_string", "{\"type\":1,\"target\":\"a" + RS + "b\"}" + RS,
            "Connection closed with an error. InvalidDataException: The message is not valid JSON."},
        malformed_case{
            "wrong_type_of_type", R"({"type":"6"})" + RS,
            "Connection closed with an error. InvalidDataException: Expected 'type' to be of type Integer."},
        malformed_case{
            "invocation_without_target", R"({"type":1,"arguments":[]})" + RS,
            "Connection closed with an error. InvalidDataException: Missing required property 'target'."},
        malformed_case{
            "record_too_large", std::string(2000, ' '),
            "Connection closed with an error. InvalidDataException: The message exceeds the maximum size."}),
    [](const auto& info) { return std::string{info.param.name}; });

// Only two records come back: the first invocation's result (1+1=2) and the close caused by "x".
// The third invocation is never answered because the connection is already closed.
TEST_F(fixture, records_before_a_malformed_one_are_still_answered) {
  auto c = open();
  auto out = c.receive(R"({"type":1,"invocationId":"1","target":"Add","arguments":[1,1]})" + RS + "x" + RS +
                           R"({"type":1,"invocationId":"2","target":"Add","arguments":[1,1]})" + RS,
                       t0);
  ASSERT_EQ(out.records.size(), 2u);
  EXPECT_EQ(parse_record(out.records[0])["result"], 2);
  EXPECT_EQ(parse_record(out.records[1])["type"], 7);
}

// A close sent by the client ends the connection without any reply.
TEST_F(fixture, a_close_message_from_the_client_closes_without_an_answer) {
  auto c = open();
  auto out = c.receive(R"({"type":7})" + RS, t0);
  EXPECT_TRUE(out.close);
  EXPECT_TRUE(out.records.empty());
}

// Every field is an offset from t0. ping and close are the outcomes expected from tick at now.
struct timing_case {
  const char* name;
  std::chrono::milliseconds last_received_at;  // after t0
  std::chrono::milliseconds last_sent_at;
  std::chrono::milliseconds now;
  bool ping;
  bool close;
};

class keep_alive : public fixture, public ::testing::WithParamInterface<timing_case> {};

// open() records a receive at t0, then a ping is received at last_received_at and a send is noted
// at last_sent_at. The tick pings once 15 s have passed since the last send, and closes once 30 s
// have passed since the last receive.
TEST_P(keep_alive, pings_after_15_s_of_silence_and_closes_after_30_s_without_word) {
  const auto& p = GetParam();
  auto c = open();
  c.receive(R"({"type":6})" + RS, t0 + p.last_received_at);
  c.sent(t0 + p.last_sent_at);
  auto out = c.tick(t0 + p.now);
  // The ping, if present, is the first record that tick returns.
  bool pinged = !out.records.empty() && parse_record(out.records[0])["type"] == 6;
  EXPECT_EQ(pinged, p.ping);
  EXPECT_EQ(out.close, p.close);
  if (p.close) {
    auto msg = parse_record(out.records.back());
    EXPECT_EQ(msg["type"], 7);
    EXPECT_EQ(msg["error"], "Server timeout elapsed without receiving a message from the client.");
    EXPECT_EQ(msg["allowReconnect"], true);
  }
}

// For example, client_quiet_30_s: last receive at 0 and tick at 30 s gives exactly 30 s, so it
// closes; the last send was at 20 s, only 10 s earlier, so there is no ping.
// client_spoke_late_enough: 39.999 − 10 = 29.999 s, so it does not close.
INSTANTIATE_TEST_SUITE_P(
    table, keep_alive,
    ::testing::Values(timing_case{"quiet_for_a_moment", 0ms, 0ms, 14'999ms, false, false},
                      timing_case{"nothing_sent_for_15_s", 0ms, 0ms, 15'000ms, true, false},
                      timing_case{"recently_sent", 20'000ms, 10'000ms, 24'999ms, false, false},
                      timing_case{"client_quiet_29_s", 0ms, 20'000ms, 29'999ms, false, false},
                      timing_case{"client_quiet_30_s", 0ms, 20'000ms, 30'000ms, false, true},
                      timing_case{"client_spoke_late_enough", 10'000ms, 39'000ms, 39'999ms, false, false}),
    [](const auto& info) { return std::string{info.param.name}; });

// The receive at 10 s moves the timeout to 40 s. The ping at 15 s moves the next ping to 30 s, so
// 30 s is the earlier deadline.
TEST_F(fixture, a_ping_postpones_the_next_one) {
  auto c = open();
  c.receive(R"({"type":6})" + RS, t0 + 10s);
  EXPECT_EQ(c.tick(t0 + 15s).records.size(), 1u);
  EXPECT_TRUE(c.tick(t0 + 16s).records.empty());
  EXPECT_EQ(c.next_deadline(), t0 + 30s);
}

// Right after open, the ping is due at 15 s and the timeout at 30 s. A send at 20 s moves the ping
// to 35 s, so the 30 s timeout becomes the earlier deadline.
TEST_F(fixture, the_next_deadline_is_the_earlier_of_ping_and_timeout) {
  auto c = open();
  EXPECT_EQ(c.next_deadline(), t0 + 15s);
  c.sent(t0 + 20s);
  EXPECT_EQ(c.next_deadline(), t0 + 30s);
}

// Before the handshake, the only deadline is the handshake limit: 14 s is still open, and 15 s
// closes.
TEST_F(fixture, no_handshake_within_15_s_closes_the_connection) {
  auto c = make();
  EXPECT_EQ(c.next_deadline(), t0 + 15s);
  EXPECT_FALSE(c.tick(t0 + 14s).close);
  auto out = c.tick(t0 + 15s);
  EXPECT_TRUE(out.close);
  EXPECT_TRUE(c.closed());
}

// An oversized handshake is answered in handshake form, an object with "error", and not with a
// type 7 close.
TEST_F(fixture, an_oversized_handshake_is_refused_with_a_handshake_error) {
  auto c = make();
  auto out = c.receive(std::string(2000, ' '), t0);
  EXPECT_TRUE(out.close);
  ASSERT_EQ(out.records.size(), 1u);
  EXPECT_TRUE(parse_record(out.records[0]).contains("error"));
}

// Adding a duplicate name throws even when the arity differs, and so does adding a null handler.
// Neither attempt changes the size, and find matches names case-sensitively.
TEST(method_table, a_name_registered_twice_is_a_programming_error) {
  hub_method_table t;
  t.add("A", 0, [](const hub_call&) -> hub_method_result { return json(); });
  EXPECT_THROW(t.add("A", 1, [](const hub_call&) -> hub_method_result { return json(); }), std::logic_error);
  EXPECT_THROW(t.add("B", 0, nullptr), std::logic_error);
  EXPECT_EQ(t.size(), 1u);
  EXPECT_NE(t.find("A"), nullptr);
  EXPECT_EQ(t.find("a"), nullptr);
}

}  // namespace
}  // namespace vt::demo
