/*
 * Tests the wire layer under the connection. hub_record_reader cuts incoming chunks into
 * separator-terminated records and enforces a size limit. Writer functions produce JSON records
 * ending in the separator. parse_hub_handshake validates the handshake request, and
 * parse_hub_message maps one record to an alternative of a message variant. Table-driven cases
 * give each input with its expected records, error text or variant index.
 */
#include "hub/hub_protocol.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vt::demo {
namespace {
using json = nlohmann::json;
// The separator as a one-character string, used to build and strip record endings.
const std::string RS{hub_record_separator};

// Chunks are fed in order. Expected records appear without their separators, and pending_after is
// the number of bytes still buffered after the last chunk.
struct framing_case {
  const char* name;
  std::vector<std::string> chunks;
  std::vector<std::string> expected;
  std::size_t pending_after = 0;
};

class record_reader_splits : public ::testing::TestWithParam<framing_case> {};

// feed adds complete records to out across calls and returns false only when the size limit is
// exceeded, so every case here must stay under the default limit.
TEST_P(record_reader_splits, records_come_out_whole_whatever_the_chunking) {
  const auto& c = GetParam();
  hub_record_reader reader;
  std::vector<std::string> out;
  for (const auto& chunk : c.chunks) ASSERT_TRUE(reader.feed(chunk, out));
  EXPECT_EQ(out, c.expected);
  EXPECT_EQ(reader.pending(), c.pending_after);
}

INSTANTIATE_TEST_SUITE_P(
    framing, record_reader_splits,
    ::testing::Values(
        framing_case{"one_record", {R"({"type":6})" + RS}, {R"({"type":6})"}},
        framing_case{
            "two_joined", {R"({"type":6})" + RS + R"({"type":7})" + RS}, {R"({"type":6})", R"({"type":7})"}},
        framing_case{"split_in_the_middle", {R"({"ty)", R"(pe":6})" + RS}, {R"({"type":6})"}},
        framing_case{"separator_alone_in_next_chunk", {R"({"type":6})", RS}, {R"({"type":6})"}},
        framing_case{"partial_tail_kept", {R"({"type":6})" + RS + R"({"ty)"}, {R"({"type":6})"}, 4},
        framing_case{"escaped_separator_inside_a_string_is_not_a_boundary",
                     {R"({"a":"x\u001ey"})" + RS},
                     {R"({"a":"x\u001ey"})"}},
        framing_case{"empty_record_between_separators", {RS + RS}, {"", ""}},
        framing_case{"byte_by_byte", {"{", "}", RS}, {"{}"}},
        framing_case{"nothing_yet", {R"({"type")"}, {}, 7}),
    [](const auto& info) { return std::string{info.param.name}; });

// With a limit of 16, sixteen buffered bytes with no separator are accepted, and the seventeenth
// is refused.
TEST(record_reader, an_unfinished_record_past_the_limit_is_refused) {
  hub_record_reader reader{16};
  std::vector<std::string> out;
  EXPECT_TRUE(reader.feed(std::string(16, 'a'), out));
  EXPECT_FALSE(reader.feed("b", out));
}

// The limit applies even when the separator arrives in the same chunk: six bytes over a limit of 4
// are refused, and no record is emitted.
TEST(record_reader, a_finished_record_past_the_limit_is_refused_too) {
  hub_record_reader reader{4};
  std::vector<std::string> out;
  EXPECT_FALSE(reader.feed("abcdef" + RS, out));
  EXPECT_TRUE(out.empty());
}

// The raw separator inside a string argument must be escaped, so the record's only raw separator
// is its last byte. Parsing the record brings the raw character back.
TEST(record_writer, a_raw_separator_inside_a_text_is_escaped_so_only_the_end_marks_the_record) {
  auto rec = hub_invocation_record("Echo", json::array({std::string{"a"} + RS + "b"}));
  ASSERT_FALSE(rec.empty());
  EXPECT_EQ(rec.back(), hub_record_separator);
  EXPECT_EQ(rec.find(hub_record_separator), rec.size() - 1);
  auto back = json::parse(rec.substr(0, rec.size() - 1));
  EXPECT_EQ(back["arguments"][0].get<std::string>(), "a" + RS + "b");
}

// nlohmann's dump throws on invalid UTF-8 under its default strict handler. This case checks that
// no exception escapes the writer.
TEST(record_writer, invalid_utf8_in_a_text_is_replaced_not_thrown) {
  EXPECT_NO_THROW(hub_invocation_record("Echo", json::array({std::string{"\xff\xfe"}})));
}

// On success, error_or_protocol holds the expected protocol and version the expected version. On
// failure it holds the expected error text.
struct handshake_case {
  const char* name;
  std::string record;
  bool ok;
  std::string error_or_protocol;
  int version = 0;
};

class handshake_parsing : public ::testing::TestWithParam<handshake_case> {};

// When acceptance does not match, the failure message shows the parser's error text.
TEST_P(handshake_parsing, accepts_json_1_and_2_and_names_what_is_wrong_otherwise) {
  const auto& c = GetParam();
  auto r = parse_hub_handshake(c.record);
  ASSERT_EQ(r.has_value(), c.ok) << (r ? "" : r.error());
  if (c.ok) {
    EXPECT_EQ(r->protocol, c.error_or_protocol);
    EXPECT_EQ(r->version, c.version);
  } else {
    EXPECT_EQ(r.error(), c.error_or_protocol);
  }
}

// Only versions 1 and 2 of json pass. Version 3 and -1 get a version error, and 1.5 fails the
// integer-type check. Extra members are ignored.
INSTANTIATE_TEST_SUITE_P(
    handshake, handshake_parsing,
    ::testing::Values(
        handshake_case{"json_v1", R"({"protocol":"json","version":1})", true, "json", 1},
        handshake_case{"json_v2", R"({"protocol":"json","version":2})", true, "json", 2},
        handshake_case{"extra_members_ignored", R"({"version":1,"protocol":"json","x":[1]})", true, "json",
                       1},
        handshake_case{"messagepack", R"({"protocol":"messagepack","version":1})", false,
                       "The protocol 'messagepack' is not supported."},
        handshake_case{"version_3", R"({"protocol":"json","version":3})", false,
                       "The server does not support version 3 of the 'json' protocol."},
        handshake_case{"negative_version", R"({"protocol":"json","version":-1})", false,
                       "The server does not support version -1 of the 'json' protocol."},
        handshake_case{"missing_version", R"({"protocol":"json"})", false,
                       "Missing required property 'version'."},
        handshake_case{"version_as_text", R"({"protocol":"json","version":"1"})", false,
                       "Expected 'version' to be of type Integer."},
        handshake_case{"version_fraction", R"({"protocol":"json","version":1.5})", false,
                       "Expected 'version' to be of type Integer."},
        handshake_case{"missing_protocol", R"({"version":1})", false,
                       "Missing required property 'protocol'."},
        handshake_case{"protocol_number", R"({"protocol":1,"version":1})", false,
                       "Expected 'protocol' to be of type String."},
        handshake_case{"not_json", R"({"protocol":)", false, "The handshake request is not valid JSON."},
        handshake_case{"array", R"([1])", false, "The handshake request must be a JSON object."}),
    [](const auto& info) { return std::string{info.param.name}; });

// Success is an empty object and failure is an object with "error", each followed by the
// separator.
TEST(handshake_response, success_is_an_empty_object_and_failure_carries_the_error) {
  EXPECT_EQ(hub_handshake_ok(), "{}" + RS);
  EXPECT_EQ(hub_handshake_error("no"), R"({"error":"no"})" + RS);
}

// variant_index is the expected alternative of the parsed variant, and -1 means a parse error
// whose text must equal error.
struct message_case {
  const char* name;
  std::string record;
  int variant_index;  // -1: a parse error
  std::string error = {};
};

class message_parsing : public ::testing::TestWithParam<message_case> {};

TEST_P(message_parsing, reads_each_type_and_names_the_fault_of_a_bad_one) {
  const auto& c = GetParam();
  auto r = parse_hub_message(c.record);
  if (c.variant_index < 0) {
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), c.error);
  } else {
    ASSERT_TRUE(r.has_value()) << r.error();
    EXPECT_EQ(static_cast<int>(r->index()), c.variant_index);
  }
}

// Indices: 0 invocation, 1 stream invocation, 2 stream item, 3 completion, 4 cancel, 5 ping, 6
// close, and 7 for both ack (type 8) and unknown types such as 42. A null invocationId is accepted
// like a missing one, and 1.0 is refused as a type even though its value is whole.
INSTANTIATE_TEST_SUITE_P(
    messages, message_parsing,
    ::testing::Values(
        message_case{"invocation_with_id", R"({"type":1,"invocationId":"1","target":"A","arguments":[]})", 0},
        message_case{"invocation_without_id", R"({"type":1,"target":"A","arguments":[1,"x"]})", 0},
        message_case{"invocation_null_id", R"({"type":1,"invocationId":null,"target":"A","arguments":[]})",
                     0},
        message_case{"stream_invocation", R"({"type":4,"invocationId":"2","target":"A","arguments":[]})", 1},
        message_case{"stream_item", R"({"type":2,"invocationId":"2","item":1})", 2},
        message_case{"completion", R"({"type":3,"invocationId":"2","result":1})", 3},
        message_case{"cancel", R"({"type":5,"invocationId":"2"})", 4},
        message_case{"ping", R"({"type":6})", 5}, message_case{"close_plain", R"({"type":7})", 6},
        message_case{"close_with_error", R"({"type":7,"error":"bye","allowReconnect":true})", 6},
        message_case{"ack_is_tolerated", R"({"type":8,"sequenceId":1})", 7},
        message_case{"future_type_is_tolerated", R"({"type":42})", 7},
        message_case{"not_json", R"({"type":)", -1, "The message is not valid JSON."},
        message_case{"empty", "", -1, "The message is not valid JSON."},
        message_case{"raw_separator_split_string", "{\"a\":\"x", -1, "The message is not valid JSON."},
        message_case{"array", "[]", -1, "The message must be a JSON object."},
        message_case{"number", "6", -1, "The message must be a JSON object."},
        message_case{"no_type", R"({"target":"A"})", -1, "Missing required property 'type'."},
        message_case{"type_text", R"({"type":"1"})", -1, "Expected 'type' to be of type Integer."},
        message_case{"type_float", R"({"type":1.0})", -1, "Expected 'type' to be of type Integer."},
        message_case{"invocation_no_target", R"({"type":1,"arguments":[]})", -1,
                     "Missing required property 'target'."},
        message_case{"invocation_target_number", R"({"type":1,"target":5,"arguments":[]})", -1,
                     "Expected 'target' to be of type String."},
        message_case{"invocation_no_arguments", R"({"type":1,"target":"A"})", -1,
                     "Missing required property 'arguments'."},
        message_case{"invocation_arguments_object", R"({"type":1,"target":"A","arguments":{}})", -1,
                     "Expected 'arguments' to be of type Array."},
        message_case{"invocation_id_number", R"({"type":1,"invocationId":1,"target":"A","arguments":[]})", -1,
                     "Expected 'invocationId' to be of type String."},
        message_case{"invocation_stream_ids_numbers",
                     R"({"type":1,"target":"A","arguments":[],"streamIds":[1]})", -1,
                     "Expected 'streamIds' to be of type Array of String."},
        message_case{"stream_invocation_no_id", R"({"type":4,"target":"A","arguments":[]})", -1,
                     "Missing required property 'invocationId'."},
        message_case{"completion_no_id", R"({"type":3,"result":1})", -1,
                     "Missing required property 'invocationId'."},
        message_case{"cancel_id_bool", R"({"type":5,"invocationId":true})", -1,
                     "Expected 'invocationId' to be of type String."},
        message_case{"close_error_number", R"({"type":7,"error":3})", -1,
                     "Expected 'error' to be of type String."},
        message_case{"close_allow_text", R"({"type":7,"allowReconnect":"yes"})", -1,
                     "Expected 'allowReconnect' to be of type Boolean."}),
    [](const auto& info) { return std::string{info.param.name}; });

// The id, target and stream ids come back as given, and the arguments are kept as JSON that
// compares equal to the input array.
TEST(message_parsing_details, an_invocation_keeps_its_id_target_arguments_and_stream_ids) {
  auto r = parse_hub_message(
      R"({"type":1,"invocationId":"7","target":"Do","arguments":[1,{"a":"b"}],"streamIds":["s1"]})");
  ASSERT_TRUE(r);
  const auto& inv = std::get<hub_invocation>(*r);
  EXPECT_EQ(inv.invocation_id, "7");
  EXPECT_EQ(inv.target, "Do");
  EXPECT_EQ(inv.arguments, json::parse(R"([1,{"a":"b"}])"));
  EXPECT_EQ(inv.stream_ids, std::vector<std::string>{"s1"});
}

// A close keeps its optional error text and its reconnect flag.
TEST(message_parsing_details, a_close_keeps_its_error_and_reconnect_flag) {
  auto r = parse_hub_message(R"({"type":7,"error":"bye","allowReconnect":true})");
  ASSERT_TRUE(r);
  const auto& c = std::get<hub_close>(*r);
  EXPECT_EQ(c.error, "bye");
  EXPECT_TRUE(c.allow_reconnect);
}

// A completion with a null json value still writes "result":null, while the void form leaves
// "result" out. A close given nullopt leaves "error" out but always carries allowReconnect.
TEST(server_records, each_written_message_has_the_wire_shape_the_client_reads) {
  auto strip = [](const std::string& r) {
    EXPECT_EQ(r.back(), hub_record_separator);
    return json::parse(r.substr(0, r.size() - 1));
  };
  EXPECT_EQ(strip(hub_invocation_record("VmStatusChanged", json::array({json{{"id", "a"}}}))),
            json::parse(R"({"type":1,"target":"VmStatusChanged","arguments":[{"id":"a"}]})"));
  EXPECT_EQ(strip(hub_completion_record("3", json{{"ok", true}})),
            json::parse(R"({"type":3,"invocationId":"3","result":{"ok":true}})"));
  EXPECT_EQ(strip(hub_completion_record("3", json())),
            json::parse(R"({"type":3,"invocationId":"3","result":null})"));
  EXPECT_EQ(strip(hub_completion_void_record("4")), json::parse(R"({"type":3,"invocationId":"4"})"));
  EXPECT_EQ(strip(hub_error_completion_record("5", "boom")),
            json::parse(R"({"type":3,"invocationId":"5","error":"boom"})"));
  EXPECT_EQ(strip(hub_ping_record()), json::parse(R"({"type":6})"));
  EXPECT_EQ(strip(hub_close_record("bad", false)),
            json::parse(R"({"type":7,"error":"bad","allowReconnect":false})"));
  EXPECT_EQ(strip(hub_close_record(std::nullopt, true)), json::parse(R"({"type":7,"allowReconnect":true})"));
}

}  // namespace
}  // namespace vt::demo
