// The WebSocket session on an in-memory stream: a Beast WebSocket client on the other end.
#include "hub/hub_session.hpp"

#include <boost/beast/_experimental/test/stream.hpp>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace vt::demo {
namespace {
namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using json = nlohmann::json;
using test_stream = beast::test::stream;
using session = basic_hub_session<test_stream>;
// The client parser steps one character past each separator, so every record is the JSON text
// followed by this single separator character.
const std::string RS{hub_record_separator};

// A test client that keeps reading WebSocket messages, splits each one into records on the
// separator, and remembers which message each record came in.
struct hub_client {
  explicit hub_client(test_stream&& s) : ws(std::move(s)) {}

  void start_reading() {
    // Each completion starts the next read, so one call keeps reading until the stream fails. The
    // lambda captures `this`, so the client must outlive every later run of the io_context.
    ws.async_read(buffer, [this](beast::error_code ec, std::size_t) {
      if (ec) {
        // The error that ended reading is stored and no further read is started.
        ended = ec;
        return;
      }
      ++messages;
      auto text = beast::buffers_to_string(buffer.data());
      // The whole buffer is consumed so the next read starts empty; otherwise earlier text would
      // be split again.
      buffer.consume(buffer.size());
      std::size_t at = 0;
      while (at < text.size()) {
        auto end = text.find(hub_record_separator, at);
        if (end == std::string::npos) {
          // Any text after the last separator is stored here, replacing what was there before.
          // Because the session should never cut a record across messages, a non-empty value means
          // a record was split.
          partial = text.substr(at);
          break;
        }
        records.push_back(text.substr(at, end - at));
        // This keeps message_of parallel to records. Example: message 1 is "{}" plus a separator,
        // and message 2 is "a" and "b", each with a separator. Then records are {"{}", "a", "b"}
        // and message_of is {1, 2, 2}.
        message_of.push_back(messages);
        at = end + 1;
      }
      start_reading();
    });
  }

  websocket::stream<test_stream> ws;
  beast::flat_buffer buffer;
  std::vector<std::string> records;
  std::vector<int> message_of;  // the WebSocket message each record came in, counted from 1
  std::string partial;
  int messages = 0;
  // This is empty while the socket is open. A clean close stores websocket::error::closed.
  std::optional<beast::error_code> ended;
};

// Each test links two in-memory streams: the server end goes to the session and the client end
// goes to hub_client. All handlers run on ioc, and only inside pump, so the tests run on a single
// thread.
struct session_fixture : ::testing::Test {
  net::io_context ioc;
  // The session gets these same objects, so tests can inspect the state and call broadcast or
  // drop_all on it directly.
  std::shared_ptr<hub_state> state = std::make_shared<hub_state>();
  std::shared_ptr<hub_method_table> methods = std::make_shared<hub_method_table>();
  std::unique_ptr<hub_client> client;
  std::shared_ptr<session> server;

  session_fixture() {
    // Echo's result is its first argument; the combined-message test expects "hi" back.
    methods->add("Echo", 1, [](const hub_call& c) -> hub_method_result { return c.arguments[0]; });
    // Answers, and sends an event to its caller the way a method's follow-up does.
    methods->add("Ask", 1, [this](const hub_call& c) -> hub_method_result {
      state->send_to(c.connection_id, "Answer", c.arguments);
      return nlohmann::json();
    });
  }

  // Runs the loop until `done` holds; the bound only guards against a hang.
  bool pump(const std::function<bool()>& done) {
    // This is at most 4000 turns, each waiting up to 2 ms for one handler, or about 8 s in the
    // worst case. It returns as soon as `done` holds.
    for (int i = 0; i < 4000 && !done(); ++i) ioc.run_one_for(std::chrono::milliseconds(2));
    // `done` is checked again so the caller's ASSERT reports whether the condition held or the
    // bound ran out.
    return done();
  }

  // The default user has the Administrator role, so it joins the status group after its handshake.
  void connect(hub_principal user = {"admin-1", "Administrator", "Ada"}) {
    test_stream a{ioc}, b{ioc};
    a.connect(b);
    server = std::make_shared<session>(std::move(a), state, methods, "conn-1", user);
    // The session is started before the client handshakes, and the handshake completes only while
    // pump runs the loop.
    server->run();
    client = std::make_unique<hub_client>(std::move(b));
    bool up = false;
    client->ws.async_handshake("localhost", "/hubs/monitor", [&](beast::error_code ec) {
      // A failed ASSERT returns only from this lambda, so `up` stays false and the pump assertion
      // below fails too.
      ASSERT_FALSE(ec) << ec.message();
      up = true;
    });
    ASSERT_TRUE(pump([&] { return up; }));
    client->ws.text(true);
    // Reading starts only after the handshake is finished, so no async_read overlaps the
    // handshake.
    client->start_reading();
  }

  void send(const std::string& text) {
    bool sent = false;
    // net::buffer does not copy, so `text` must live until the write completes; pump waits for
    // that before send returns.
    client->ws.async_write(net::buffer(text), [&](beast::error_code ec, std::size_t) {
      EXPECT_FALSE(ec) << ec.message();
      sent = true;
    });
    ASSERT_TRUE(pump([&] { return sent; }));
  }

  void handshake() {
    // The server's reply to the handshake, "{}", must be the first record.
    send(R"({"protocol":"json","version":1})" + RS);
    ASSERT_TRUE(pump([&] { return !client->records.empty(); }));
    ASSERT_EQ(client->records[0], "{}");
  }
};

TEST_F(session_fixture, handshake_and_an_invocation_in_one_message_are_both_answered) {
  connect();
  // Both records arrive in one WebSocket message, so the session must keep parsing after the
  // handshake within the same message.
  send(R"({"protocol":"json","version":1})" + RS +
       R"({"type":1,"invocationId":"1","target":"Echo","arguments":["hi"]})" + RS);
  ASSERT_TRUE(pump([&] { return client->records.size() >= 2; }));
  EXPECT_EQ(client->records[0], "{}");
  // Parsed JSON is compared so that key order does not matter.
  EXPECT_EQ(json::parse(client->records[1]), json::parse(R"({"type":3,"invocationId":"1","result":"hi"})"));
}

TEST_F(session_fixture, a_connection_joins_the_status_group_only_after_its_handshake) {
  connect();
  EXPECT_EQ(state->group_size(hub_status_group), 0u);
  // Before the handshake the status group is empty, so the broadcast reaches 0 connections.
  EXPECT_EQ(state->broadcast(hub_status_group, "VmStatusChanged", json::array({1})), 0u);
  handshake();
  EXPECT_EQ(state->group_size(hub_status_group), 1u);
}

TEST_F(session_fixture, an_employee_connection_gets_no_status_events) {
  // The Employee role is still counted as a connection but never joins the status group.
  connect({"emp-1", "Employee", "Eve"});
  handshake();
  EXPECT_EQ(state->connection_count(), 1u);
  EXPECT_EQ(state->group_size(hub_status_group), 0u);
}

TEST_F(session_fixture, broadcasts_arrive_whole_and_in_order) {
  connect();
  handshake();
  // All 200 events are queued before pump runs, so they are waiting while the first write is in
  // progress.
  for (int i = 0; i < 200; ++i)
    EXPECT_EQ(state->broadcast(hub_status_group, "VmStatusChanged", json::array({json{{"n", i}}})), 1u);
  // The count is 201: the "{}" handshake reply plus 200 events, so event i is records[1 + i].
  ASSERT_TRUE(pump([&] { return client->records.size() >= 201; }));
  EXPECT_TRUE(client->partial.empty()) << "a record was cut across messages";
  for (int i = 0; i < 200; ++i) {
    auto m = json::parse(client->records[1 + i]);
    EXPECT_EQ(m["target"], "VmStatusChanged");
    EXPECT_EQ(m["arguments"][0]["n"], i);
  }
  // Fewer than 201 messages means at least two records shared one message.
  EXPECT_LT(client->messages, 201) << "queued records are batched into fewer messages";
}

TEST_F(session_fixture, an_event_a_method_sends_comes_in_a_later_message_than_its_completion) {
  connect();
  handshake();
  // Calls read together: the first completion is being written while the next wait in
  // the queue, where the methods' own events join them.
  std::string calls;
  for (int i = 0; i < 3; ++i)
    calls +=
        R"({"type":1,"invocationId":")" + std::to_string(i) + R"(","target":"Ask","arguments":["q"]})" + RS;
  send(calls);
  // This returns the message number of each record containing `what`, in record order, so the i-th
  // entries of two results are matched by order, not by invocation id.
  auto seen = [&](const std::string& what) {
    std::vector<int> at;
    for (std::size_t r = 0; r < client->records.size(); ++r)
      if (client->records[r].find(what) != std::string::npos) at.push_back(client->message_of[r]);
    return at;
  };
  ASSERT_TRUE(pump([&] { return seen(R"("target":"Answer")").size() == 3; }));
  auto completions = seen(R"("type":3)");
  auto answers = seen(R"("target":"Answer")");
  ASSERT_EQ(completions.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_LT(completions[i], answers[i]) << "call " << i;
}

TEST_F(session_fixture, a_malformed_message_gets_a_close_message_then_the_socket_closes) {
  connect();
  handshake();
  // "{oops" is not JSON. The session answers with a type 7 close record that has allowReconnect
  // false, and then closes cleanly.
  send("{oops" + RS);
  ASSERT_TRUE(pump([&] { return client->ended.has_value(); }));
  // The client receives only the handshake reply and the close record.
  ASSERT_EQ(client->records.size(), 2u);
  auto close = json::parse(client->records[1]);
  EXPECT_EQ(close["type"], 7);
  EXPECT_EQ(close["allowReconnect"], false);
  EXPECT_EQ(*client->ended, websocket::error::closed);
  // The connection is removed from the state only after the close finishes, so the loop is pumped
  // again.
  EXPECT_TRUE(pump([&] { return state->connection_count() == 0; }));
}

TEST_F(session_fixture, a_bad_handshake_gets_its_error_and_the_socket_closes) {
  connect();
  send(R"({"protocol":"json","version":9})" + RS);
  ASSERT_TRUE(pump([&] { return client->ended.has_value(); }));
  // The error record is the only record; no "{}" is sent.
  ASSERT_EQ(client->records.size(), 1u);
  EXPECT_EQ(json::parse(client->records[0])["error"],
            "The server does not support version 9 of the 'json' protocol.");
  EXPECT_EQ(state->connection_count(), 0u);
}

TEST_F(session_fixture, drop_all_cuts_the_connection_without_a_close_message) {
  connect();
  handshake();
  // drop_all returns the number of connections it aborted.
  EXPECT_EQ(state->drop_all(), 1u);
  ASSERT_TRUE(pump([&] { return client->ended.has_value(); }));
  // An abort ends the stream without a close frame, so the read fails with some error other than
  // closed.
  EXPECT_NE(*client->ended, websocket::error::closed) << "no clean close";
  EXPECT_EQ(client->records.size(), 1u);
  EXPECT_TRUE(pump([&] { return state->connection_count() == 0; }));
}

TEST_F(session_fixture, a_client_that_closes_is_forgotten) {
  connect();
  handshake();
  // A type 7 record from the client closes the session. The session then leaves both the
  // connection list and the status group.
  send(R"({"type":7})" + RS);
  ASSERT_TRUE(pump([&] { return client->ended.has_value(); }));
  EXPECT_TRUE(
      pump([&] { return state->connection_count() == 0 && state->group_size(hub_status_group) == 0; }));
}

}  // namespace
}  // namespace vt::demo
