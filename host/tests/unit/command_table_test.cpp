#include <gtest/gtest.h>

#include "app/command_table.hpp"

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

TEST(CommandTable, RegisteringANameTwiceIsAnErrorAndKeepsTheFirstHandler) {
  CommandTable table;
  ASSERT_TRUE(table.add_json("ping", [](const Json&) -> Result<OrderedJson> { return OrderedJson("first"); }));
  const auto again = table.add_json("ping", [](const Json&) -> Result<OrderedJson> { return OrderedJson("second"); });
  ASSERT_FALSE(again.has_value());
  EXPECT_EQ(again.error(), "command ping is already registered");
  EXPECT_FALSE(table.add_raw("ping", [](const RawRequest&) -> Result<OrderedJson> { return OrderedJson(); }));
  EXPECT_FALSE(table.add_async("ping", [](const Json&, CommandTable::Done) {}));

  Replies replies;
  table.dispatch(request("ping"), replies.sink());
  ASSERT_EQ(replies.all.size(), 1u);
  EXPECT_EQ(replies.all[0].body, "\"first\"");
}

TEST(CommandTable, AnEmptyNameOrMissingHandlerCannotBeRegistered) {
  CommandTable table;
  EXPECT_FALSE(table.add_json("", [](const Json&) -> Result<OrderedJson> { return OrderedJson(); }));
  EXPECT_FALSE(table.add_json("x", nullptr));
  EXPECT_FALSE(table.contains("x"));
}

struct DispatchCase {
  std::string name;
  platform::BridgeRequest request;
  int status;
  std::string content_type;
  std::string body;
};

class Dispatch : public ::testing::TestWithParam<DispatchCase> {
protected:
  CommandTable table;
  void SetUp() override {
    ASSERT_TRUE(table.add_json("echo", [](const Json& args) -> Result<OrderedJson> { return OrderedJson(args); }));
    ASSERT_TRUE(table.add_json("fail", [](const Json&) -> Result<OrderedJson> {
      return std::unexpected(Error{"it went wrong"});
    }));
    ASSERT_TRUE(table.add_json("boom", [](const Json&) -> Result<OrderedJson> { throw std::runtime_error("kaput"); }));
    ASSERT_TRUE(table.add_json("none", [](const Json&) -> Result<OrderedJson> { return OrderedJson(nullptr); }));
    ASSERT_TRUE(table.add_json("bad_text", [](const Json&) -> Result<OrderedJson> { return OrderedJson("a\xFF"); }));
    ASSERT_TRUE(table.add_raw("raw", [](const RawRequest& r) -> Result<OrderedJson> {
      return OrderedJson{{"size", r.body.size()}, {"tag", r.headers.contains("x-tag") ? r.headers.at("x-tag") : ""}};
    }));
  }
};

TEST_P(Dispatch, AnswersWithStatusTypeAndBody) {
  const auto& c = GetParam();
  Replies replies;
  table.dispatch(c.request, replies.sink());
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

INSTANTIATE_TEST_SUITE_P(
    Requests, Dispatch,
    ::testing::Values(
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
                     "host commands are called with POST"},
        DispatchCase{"invalid_utf8_in_result_replaced", request("bad_text"), 200, "application/json",
                     "\"a\xEF\xBF\xBD\""},
        DispatchCase{"raw_body_untouched", raw_request(), 200, "application/json", R"({"size":11,"tag":"t1"})"}),
    [](const auto& info) { return info.param.name; });

TEST(CommandTable, AnAsyncCommandAnswersOnceWhenItCompletes) {
  CommandTable table;
  CommandTable::Done saved;
  ASSERT_TRUE(table.add_async("later", [&](const Json&, CommandTable::Done done) { saved = std::move(done); }));
  Replies replies;
  table.dispatch(request("later"), replies.sink());
  EXPECT_TRUE(replies.all.empty());
  saved(OrderedJson("done"));
  saved(OrderedJson("again"));  // a second completion is dropped
  ASSERT_EQ(replies.all.size(), 1u);
  EXPECT_EQ(replies.all[0].body, "\"done\"");
}

TEST(CommandTable, AnAsyncCommandThatThrowsAnswersWithAnError) {
  CommandTable table;
  ASSERT_TRUE(table.add_async("later", [](const Json&, CommandTable::Done) { throw std::runtime_error("no"); }));
  Replies replies;
  table.dispatch(request("later"), replies.sink());
  ASSERT_EQ(replies.all.size(), 1u);
  EXPECT_EQ(replies.all[0].status, 400);
  EXPECT_EQ(replies.all[0].body, "later failed: no");
}

TEST(CommandTable, AFailingTransportDoesNotEscapeTheBoundary) {
  CommandTable table;
  ASSERT_TRUE(table.add_json("x", [](const Json&) -> Result<OrderedJson> { return OrderedJson(1); }));
  int calls = 0;
  EXPECT_NO_THROW(table.dispatch(request("x"), [&](platform::BridgeResponse) {
    ++calls;
    throw std::runtime_error("web view gone");
  }));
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
    ::testing::Values(
        ArgumentCase{"both_present", R"({"folder":"/a","enabled":true})", "", ""},
        ArgumentCase{"both_missing", "{}", "missing argument: folder", "missing argument: enabled"},
        ArgumentCase{"both_null", R"({"folder":null,"enabled":null})", "missing argument: folder",
                     "missing argument: enabled"},
        ArgumentCase{"numbers", R"({"folder":1,"enabled":1})", "argument folder must be text",
                     "argument enabled must be true or false"},
        ArgumentCase{"swapped_types", R"({"folder":true,"enabled":"true"})", "argument folder must be text",
                     "argument enabled must be true or false"},
        ArgumentCase{"containers", R"({"folder":["/a"],"enabled":{}})", "argument folder must be text",
                     "argument enabled must be true or false"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace varnel
