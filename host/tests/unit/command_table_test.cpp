#include <gtest/gtest.h>

#include "bridge/command_table.hpp"
#include "fakes.hpp"

namespace varnel {
namespace {

platform::BridgeRequest request(std::string command, std::string body = "", std::string method = "POST") {
  platform::BridgeRequest r;
  r.command = std::move(command);
  r.method = std::move(method);
  r.body = std::move(body);
  return r;
}

// Collects the replies a dispatch produced.
struct Replies {
  std::vector<platform::BridgeResponse> all;
  platform::BridgeReply sink() {
    return [this](platform::BridgeResponse r) { all.push_back(std::move(r)); };
  }
};

// A table whose work queue runs on the fakes: the test runs the worker and the loop.
class Commands : public ::testing::Test {
protected:
  testing::FakePlatform fake;
  WorkQueue work{fake.threads, fake.loop};
  CommandTable table{work};
};

TEST_F(Commands, RegisteringANameTwiceIsAnErrorAndKeepsTheFirstHandler) {
  ASSERT_TRUE(table.add_json("ping", Runs::on_loop,
                             [](const Json&) -> Result<OrderedJson> { return OrderedJson("first"); }));
  const auto again = table.add_json("ping", Runs::on_loop,
                                    [](const Json&) -> Result<OrderedJson> { return OrderedJson("second"); });
  ASSERT_FALSE(again.has_value());
  EXPECT_EQ(again.error(), "command ping is already registered");
  EXPECT_FALSE(table.add_raw("ping", Runs::on_loop,
                             [](const RawRequest&) -> Result<OrderedJson> { return OrderedJson(); }));
  EXPECT_FALSE(table.add_async("ping", [](const Json&, CommandTable::Done) {}));

  Replies replies;
  table.dispatch(request("ping"), replies.sink());
  ASSERT_EQ(replies.all.size(), 1u);
  EXPECT_EQ(replies.all[0].body, "\"first\"");
}

TEST_F(Commands, AnEmptyNameOrMissingHandlerCannotBeRegistered) {
  EXPECT_FALSE(
      table.add_json("", Runs::on_loop, [](const Json&) -> Result<OrderedJson> { return OrderedJson(); }));
  EXPECT_FALSE(table.add_json("x", Runs::off_loop, nullptr));
  EXPECT_FALSE(table.contains("x"));
}

struct DispatchCase {
  std::string name;
  platform::BridgeRequest request;
  int status;
  std::string content_type;
  std::string body;
};

// Every case is run with the commands on the loop and again with them on the work queue:
// the answers are the same, only where the handler runs differs.
class Dispatch : public Commands, public ::testing::WithParamInterface<std::tuple<DispatchCase, Runs>> {
protected:
  void SetUp() override {
    const Runs runs = std::get<Runs>(GetParam());
    ASSERT_TRUE(table.add_json("echo", runs,
                               [](const Json& args) -> Result<OrderedJson> { return OrderedJson(args); }));
    ASSERT_TRUE(table.add_json("fail", runs, [](const Json&) -> Result<OrderedJson> {
      return std::unexpected(Error{"it went wrong"});
    }));
    ASSERT_TRUE(table.add_json(
        "boom", runs, [](const Json&) -> Result<OrderedJson> { throw std::runtime_error("kaput"); }));
    ASSERT_TRUE(table.add_json("none", runs,
                               [](const Json&) -> Result<OrderedJson> { return OrderedJson(nullptr); }));
    ASSERT_TRUE(table.add_json("bad_text", runs,
                               [](const Json&) -> Result<OrderedJson> { return OrderedJson("a\xFF"); }));
    ASSERT_TRUE(table.add_raw("raw", runs, [](const RawRequest& r) -> Result<OrderedJson> {
      return OrderedJson{{"size", r.body.size()},
                         {"tag", r.headers.contains("x-tag") ? r.headers.at("x-tag") : ""}};
    }));
  }
};

TEST_P(Dispatch, AnswersWithStatusTypeAndBody) {
  const auto& c = std::get<DispatchCase>(GetParam());
  Replies replies;
  table.dispatch(c.request, replies.sink());
  fake.run_pending();
  ASSERT_EQ(replies.all.size(), 1u);
  EXPECT_EQ(replies.all[0].status, c.status);
  EXPECT_EQ(replies.all[0].content_type, c.content_type);
  EXPECT_EQ(replies.all[0].body, c.body);
}

platform::BridgeRequest raw_request() {
  auto r = request("raw", std::string("\0\1{not json", 11));
  r.headers["x-tag"] = "t1";
  return r;
}

const std::vector<DispatchCase> k_dispatch_cases = {
    DispatchCase{"result_as_json", request("echo", R"({"a":1})"), 200, "application/json", R"({"a":1})"},
    DispatchCase{"empty_body_is_no_arguments", request("echo"), 200, "application/json", "{}"},
    DispatchCase{"null_body_is_no_arguments", request("echo", "null"), 200, "application/json", "{}"},
    DispatchCase{"null_result", request("none"), 200, "application/json", "null"},
    DispatchCase{"error_text", request("fail"), 400, "text/plain", "it went wrong"},
    DispatchCase{"unknown_command", request("nope"), 404, "text/plain", "unknown command: nope"},
    DispatchCase{"exception_becomes_error", request("boom"), 500, "text/plain", "boom failed: kaput"},
    DispatchCase{"arguments_not_json", request("echo", "{oops"), 400, "text/plain",
                 "arguments are not valid JSON"},
    DispatchCase{"arguments_not_object", request("echo", "[1,2]"), 400, "text/plain",
                 "arguments must be a JSON object"},
    DispatchCase{"wrong_method", request("echo", "", "GET"), 405, "text/plain",
                 "commands are called with POST"},
    DispatchCase{"invalid_utf8_in_result_replaced", request("bad_text"), 200, "application/json",
                 "\"a\xEF\xBF\xBD\""},
    DispatchCase{"raw_body_untouched", raw_request(), 200, "application/json", R"({"size":11,"tag":"t1"})"}};

INSTANTIATE_TEST_SUITE_P(Requests, Dispatch,
                         ::testing::Combine(::testing::ValuesIn(k_dispatch_cases),
                                            ::testing::Values(Runs::on_loop, Runs::off_loop)),
                         [](const auto& info) {
                           return std::get<DispatchCase>(info.param).name +
                                  (std::get<Runs>(info.param) == Runs::on_loop ? "_on_loop" : "_off_loop");
                         });

TEST_F(Commands, AnAsyncCommandAnswersOnceWhenItCompletes) {
  CommandTable::Done saved;
  ASSERT_TRUE(
      table.add_async("later", [&](const Json&, CommandTable::Done done) { saved = std::move(done); }));
  Replies replies;
  table.dispatch(request("later"), replies.sink());
  EXPECT_TRUE(replies.all.empty());
  saved(OrderedJson("done"));
  saved(OrderedJson("again"));  // a second completion is dropped
  ASSERT_EQ(replies.all.size(), 1u);
  EXPECT_EQ(replies.all[0].body, "\"done\"");
}

TEST_F(Commands, AnAsyncCommandThatThrowsAnswersWithAnError) {
  ASSERT_TRUE(
      table.add_async("later", [](const Json&, CommandTable::Done) { throw std::runtime_error("no"); }));
  Replies replies;
  table.dispatch(request("later"), replies.sink());
  ASSERT_EQ(replies.all.size(), 1u);
  EXPECT_EQ(replies.all[0].status, 400);
  EXPECT_EQ(replies.all[0].body, "later failed: no");
}

TEST_F(Commands, AFailingTransportDoesNotEscapeTheBoundary) {
  ASSERT_TRUE(
      table.add_json("x", Runs::on_loop, [](const Json&) -> Result<OrderedJson> { return OrderedJson(1); }));
  int calls = 0;
  EXPECT_NO_THROW(table.dispatch(request("x"), [&](platform::BridgeResponse) {
    ++calls;
    throw std::runtime_error("web view gone");
  }));
  EXPECT_EQ(calls, 1);
}

TEST_F(Commands, ACommandOffTheLoopRunsOnTheWorkerAndAnswersThroughTheLoop) {
  int runs = 0;
  ASSERT_TRUE(table.add_raw("store", Runs::off_loop, [&](const RawRequest& r) -> Result<OrderedJson> {
    ++runs;
    return OrderedJson(r.body.size());
  }));
  Replies replies;
  table.dispatch(request("store", "12345"), replies.sink());
  EXPECT_EQ(runs, 0);  // nothing ran on the loop's thread
  fake.threads.run_spawned();
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(replies.all.empty());  // the answer waits for the loop
  fake.loop.drain();
  ASSERT_EQ(replies.all.size(), 1u);
  EXPECT_EQ(replies.all[0].body, "5");
}

TEST_F(Commands, CommandsOffTheLoopRunAndAnswerInTheOrderOfTheCalls) {
  std::vector<std::string> ran;
  ASSERT_TRUE(table.add_raw("write", Runs::off_loop, [&](const RawRequest& r) -> Result<OrderedJson> {
    ran.push_back(r.body);
    return OrderedJson(r.body);
  }));
  ASSERT_TRUE(table.add_json("clear", Runs::off_loop, [&](const Json&) -> Result<OrderedJson> {
    ran.push_back("clear");
    return OrderedJson("clear");
  }));
  Replies replies;
  table.dispatch(request("write", "first"), replies.sink());
  table.dispatch(request("clear"), replies.sink());
  table.dispatch(request("write", "second"), replies.sink());
  EXPECT_EQ(fake.threads.spawned.size(), 1u);  // one worker takes the queue in turn
  fake.run_pending();
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "clear", "second"}));
  ASSERT_EQ(replies.all.size(), 3u);
  EXPECT_EQ(replies.all[0].body, "\"first\"");
  EXPECT_EQ(replies.all[1].body, "\"clear\"");
  EXPECT_EQ(replies.all[2].body, "\"second\"");
}

TEST(Guard, AMethodOtherThanPostIsRefusedBeforeAnyCommandRuns) {
  for (const char* method : {"GET", "PUT", "DELETE", "post", ""}) {
    testing::FakePlatform fake;
    WorkQueue work{fake.threads, fake.loop};
    CommandTable table{work};
    int runs = 0;
    ASSERT_TRUE(
        table.add_json("now", Runs::on_loop, [&](const Json&) -> Result<OrderedJson> { return ++runs; }));
    ASSERT_TRUE(
        table.add_json("later", Runs::off_loop, [&](const Json&) -> Result<OrderedJson> { return ++runs; }));
    Replies replies;
    table.dispatch(request("now", "", method), replies.sink());
    table.dispatch(request("later", "", method), replies.sink());
    fake.run_pending();
    EXPECT_EQ(runs, 0) << method;
    ASSERT_EQ(replies.all.size(), 2u) << method;
    for (const auto& reply : replies.all) {
      EXPECT_EQ(reply.status, 405) << method;
      EXPECT_EQ(reply.body, "commands are called with POST") << method;
    }
  }
}

TEST(Guard, TheGuardedReplyAnswersOnceAndSwallowsAFailingTransport) {
  int calls = 0;
  auto reply = guard_call(request("x"), [&](platform::BridgeResponse) {
    ++calls;
    throw std::runtime_error("web view gone");
  });
  ASSERT_TRUE(reply.has_value());
  EXPECT_NO_THROW((*reply)(platform::BridgeResponse{200, "application/json", "1"}));
  EXPECT_NO_THROW((*reply)(platform::BridgeResponse{200, "application/json", "2"}));
  EXPECT_EQ(calls, 1);
}

struct ArgumentCase {
  std::string name;
  std::string args;
  std::string text_error;  // of string_argument(args, "folder"); empty: ok
  std::string bool_error;  // of bool_argument(args, "enabled"); empty: ok
};

class ArgumentReaders : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(ArgumentReaders, NameTheMissingOrMistypedArgument) {
  const auto& c = GetParam();
  const Json args = Json::parse(c.args);
  const auto text = string_argument(args, "folder");
  const auto flag = bool_argument(args, "enabled");
  EXPECT_EQ(text ? std::string() : text.error(), c.text_error);
  EXPECT_EQ(flag ? std::string() : flag.error(), c.bool_error);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, ArgumentReaders,
    ::testing::Values(ArgumentCase{"both_present", R"({"folder":"/a","enabled":true})", "", ""},
                      ArgumentCase{"both_missing", "{}", "missing argument: folder",
                                   "missing argument: enabled"},
                      ArgumentCase{"both_null", R"({"folder":null,"enabled":null})",
                                   "missing argument: folder", "missing argument: enabled"},
                      ArgumentCase{"numbers", R"({"folder":1,"enabled":1})", "argument folder must be text",
                                   "argument enabled must be true or false"},
                      ArgumentCase{"swapped_types", R"({"folder":true,"enabled":"true"})",
                                   "argument folder must be text", "argument enabled must be true or false"},
                      ArgumentCase{"containers", R"({"folder":["/a"],"enabled":{}})",
                                   "argument folder must be text", "argument enabled must be true or false"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace varnel
