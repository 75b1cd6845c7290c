// The route kit on its own: a few routes that state a rule and what they read,
// called through the dispatcher with every kind of wrong input.
#include "routes/kit/guarded.hpp"
#include "routes/kit/machine_lookup.hpp"
#include "routes/kit/route_family.hpp"
#include "routes/kit/whole_number.hpp"
#include "service_fixture.hpp"

#include <gtest/gtest.h>

namespace vt::demo {
namespace {
using testing::service_fixture;
using json = nlohmann::json;

// A managers rule with a required capability. Its last member is the exact refusal text that the
// capability_missing case expects.
const access_rule deleting_screenshots{
    role_set::managers, std::nullopt, true, {"DeleteScreenshots"}, "You may not delete screenshots."};

// Each route answers what the kit handed it, so a case sees what got through.
struct kit_fixture {
  // Every route below is added to this fixture's context and checks callers against its state, so
  // each kit_fixture is independent of the others.
  service_fixture f;
  std::string super, admin, monitor;

  kit_fixture() {
    const route_kit kit{*f.state};
    // Echoes the caller's sub, the machine id and the body as the kit filled them in, so a case
    // can see what reached the handler.
    auto echo = [](const route_call& c) {
      return json_response(http::status::ok,
                           {{"caller", c.who.claims.sub}, {"vm", c.vm.id}, {"body", c.body}});
    };
    // The PUT /kit/policies route uses the read rule and the POST uses an explicit Policies rule.
    // An admin's PUT therefore passes (read_only_tab_reads), so the rule decides read versus
    // write, not the HTTP verb.
    route_table routes{
        {http::verb::get, "/kit/open", kit.guarded(rules::signed_in, echo)},
        {http::verb::get, "/kit/super", kit.guarded(rules::machines_super_read, echo)},
        {http::verb::put, "/kit/policies", kit.guarded(rules::policies_read, echo)},
        {http::verb::post, "/kit/policies",
         kit.guarded(access_rule{role_set::any_admin, "Policies", true}, echo)},
        {http::verb::get, "/kit/security", kit.guarded(rules::security_read, echo)},
        {http::verb::post, "/kit/screenshots", kit.guarded(deleting_screenshots, echo)},
        {http::verb::post, "/kit/vms/{vmId}", kit.guarded(rules::signed_in, reads::machine_and_body, echo)},
        {http::verb::get, "/kit/page",
         kit.guarded(rules::signed_in,
                     [](const route_call& c) {
                       // An error already holds the full response. An absent n leaves an empty
                       // optional, which value_or turns into 0, as the query_number_absent case
                       // shows.
                       auto n = query_whole(c.rr, "n", {1, 500}, "n: 1 to 500.");
                       if (!n) return n.error();
                       return json_response(http::status::ok, {{"n", n->value_or(0)}});
                     })},
        {http::verb::post, "/kit/count",
         kit.open(reads::body,
                  [](const route_call& c) {
                    // Unlike the query reader, required_whole treats a missing member as an error
                    // (member_missing expects 400).
                    auto n = required_whole(c.body, "n", {1, 500}, "n: 1 to 500.");
                    if (!n) return n.error();
                    return json_response(http::status::ok, {{"n", *n}});
                  })},
    };
    add_family(f.ctx, {std::move(routes), {}}, false);
    super = f.sign_in("super@example.test", "super-pw");
    admin = f.sign_in("admin@example.test", "admin-pw");
    monitor = f.sign_in("monitor@example.test", "monitor-pw");
  }

  // iat is the fixture's current time and exp = iat + lifetime. A lifetime of -1 gives a token
  // that expired one second before it was issued, as the expired_token case needs.
  std::string signed_token(std::string sub, std::string role, std::int64_t lifetime_seconds) {
    access_claims c{std::move(sub), std::move(role), "x@example.test", "X", to_unix(f.now), 0};
    c.exp = c.iat + lifetime_seconds;
    return sign_access_token(c, f.state->settings.jwt_signing_key);
  }

  // A token already starting with "Basic " is sent as given, any other non-empty token gets a
  // Bearer prefix, and an empty one sends no header.
  response call(http::verb method, std::string target, const std::string& token, std::string body = {}) {
    std::vector<std::pair<std::string, std::string>> h;
    if (!token.empty())
      h.emplace_back("Authorization", token.starts_with("Basic ") ? token : "Bearer " + token);
    return f.call(method, std::move(target), std::move(body), h).res;
  }
};

struct kit_case {
  const char* name;
  http::verb method;
  std::string target;  // "{vm}" stands for a machine of the fleet
  std::string who;     // super, admin, monitor, none, expired, employee, disabled, basic
  std::string body;
  int status;
  std::string message;  // empty: the call gets through
};

class RouteKit : public ::testing::TestWithParam<kit_case> {};

// Each case picks its caller, fills in a machine id and checks the status. An empty expected
// message requires the body to have no message member, which shows the echo handler answered.
TEST_P(RouteKit, answers_each_fault_before_the_handler_runs) {
  kit_fixture k;
  const auto& c = GetParam();
  std::string token = c.who == "super"      ? k.super
                      : c.who == "admin"    ? k.admin
                      : c.who == "monitor"  ? k.monitor
                      : c.who == "expired"  ? k.signed_token("super", "SuperAdministrator", -1)
                      : c.who == "employee" ? k.signed_token("emp", "Employee", 600)
                      : c.who == "disabled" ? k.signed_token("off", "Administrator", 600)
                      : c.who == "basic"    ? "Basic c3VwZXI6c3VwZXItcHc="
                                            : "";
  auto target = c.target;
  // 4 is the length of "{vm}"; only its first occurrence is replaced, with the first machine id of
  // the fleet.
  if (auto at = target.find("{vm}"); at != std::string::npos)
    target.replace(at, 4, k.f.state->fleet.ids().front());
  auto res = k.call(c.method, target, token, c.body);
  EXPECT_EQ(res.result_int(), c.status) << res.body();
  auto body = service_fixture::body(res);
  if (c.message.empty())
    EXPECT_FALSE(body.contains("message")) << res.body();
  else
    EXPECT_EQ(body.value("message", ""), c.message);
}

using http::verb;
// Each case's name becomes the test name, so names must be unique and usable as identifiers.
INSTANTIATE_TEST_SUITE_P(
    Cases, RouteKit,
    ::testing::Values(
        kit_case{"signed_in", verb::get, "/kit/open", "monitor", "", 200, ""},
        kit_case{"missing_token", verb::get, "/kit/open", "none", "", 401, "Authentication required."},
        kit_case{"not_a_bearer_token", verb::get, "/kit/open", "basic", "", 401, "Authentication required."},
        kit_case{"expired_token", verb::get, "/kit/open", "expired", "", 401,
                 "The access token is invalid or has expired."},
        kit_case{"employee_token", verb::get, "/kit/open", "employee", "", 403,
                 "This account cannot use the administration console."},
        kit_case{"disabled_account", verb::get, "/kit/open", "disabled", "", 401,
                 "The account is not active."},
        kit_case{"wrong_role", verb::get, "/kit/super", "admin", "", 403,
                 "Only a super administrator can do this."},
        kit_case{"right_role", verb::get, "/kit/super", "super", "", 200, ""},
        kit_case{"tab_at_none", verb::get, "/kit/security", "admin", "", 403,
                 "You do not have access to this area."},
        kit_case{"read_only_tab_reads", verb::put, "/kit/policies", "admin", "", 200, ""},
        kit_case{"read_only_tab_writes", verb::post, "/kit/policies", "admin", "", 403,
                 "You have read-only access to this area."},
        kit_case{"monitor_writes", verb::post, "/kit/screenshots", "monitor", "", 403,
                 "Your role does not allow this action."},
        kit_case{"capability_missing", verb::post, "/kit/screenshots", "admin", "", 403,
                 "You may not delete screenshots."},
        kit_case{"capability_held", verb::post, "/kit/screenshots", "super", "", 200, ""},
        kit_case{"unknown_machine", verb::post, "/kit/vms/no-such-vm", "super", "{}", 404,
                 "No virtual machine has this id."},
        // The caller is checked first, then the machine, then the body.
        kit_case{"unknown_machine_without_token", verb::post, "/kit/vms/no-such-vm", "none", "{", 401,
                 "Authentication required."},
        kit_case{"unknown_machine_and_malformed_body", verb::post, "/kit/vms/no-such-vm", "super", "{", 404,
                 "No virtual machine has this id."},
        kit_case{"machine_and_body", verb::post, "/kit/vms/{vm}", "super", R"({"a":1})", 200, ""},
        kit_case{"malformed_body", verb::post, "/kit/vms/{vm}", "super", "{\"a\":", 400,
                 "The request body is not valid JSON."},
        kit_case{"empty_body", verb::post, "/kit/vms/{vm}", "super", "", 400,
                 "The request body is not valid JSON."},
        kit_case{"body_not_an_object", verb::post, "/kit/vms/{vm}", "super", "[1,2]", 400,
                 "The request body must be a JSON object."},
        kit_case{"body_a_text", verb::post, "/kit/vms/{vm}", "super", "\"a\"", 400,
                 "The request body must be a JSON object."},
        kit_case{"query_number", verb::get, "/kit/page?n=500", "monitor", "", 200, ""},
        kit_case{"query_number_absent", verb::get, "/kit/page", "monitor", "", 200, ""},
        kit_case{"query_below_min", verb::get, "/kit/page?n=0", "monitor", "", 400, "n: 1 to 500."},
        kit_case{"query_above_max", verb::get, "/kit/page?n=501", "monitor", "", 400, "n: 1 to 500."},
        kit_case{"query_negative", verb::get, "/kit/page?n=-1", "monitor", "", 400, "n: 1 to 500."},
        kit_case{"query_plus_sign", verb::get, "/kit/page?n=%2B5", "monitor", "", 400, "n: 1 to 500."},
        kit_case{"query_fraction", verb::get, "/kit/page?n=1.5", "monitor", "", 400, "n: 1 to 500."},
        kit_case{"query_space", verb::get, "/kit/page?n=%201", "monitor", "", 400, "n: 1 to 500."},
        kit_case{"query_empty", verb::get, "/kit/page?n=", "monitor", "", 400, "n: 1 to 500."},
        kit_case{"query_oversized", verb::get, "/kit/page?n=99999999999999999999999", "monitor", "", 400,
                 "n: 1 to 500."},
        kit_case{"member_number", verb::post, "/kit/count", "none", R"({"n":7})", 200, ""},
        kit_case{"member_missing", verb::post, "/kit/count", "none", "{}", 400, "n: 1 to 500."},
        kit_case{"member_a_text", verb::post, "/kit/count", "none", R"({"n":"7"})", 400, "n: 1 to 500."},
        kit_case{"member_fraction", verb::post, "/kit/count", "none", R"({"n":7.5})", 400, "n: 1 to 500."},
        kit_case{"member_negative", verb::post, "/kit/count", "none", R"({"n":-7})", 400, "n: 1 to 500."},
        kit_case{"member_above_max", verb::post, "/kit/count", "none", R"({"n":501})", 400, "n: 1 to 500."},
        kit_case{"member_oversized", verb::post, "/kit/count", "none", R"({"n":18446744073709551616})", 400,
                 "n: 1 to 500."}),
    [](const auto& info) { return std::string{info.param.name}; });

// The echoed body equals the parsed JSON object, showing the handler gets the parsed body rather
// than the raw text.
TEST(RouteKit, a_route_gets_the_caller_the_machine_and_the_body_it_asked_for) {
  kit_fixture k;
  auto vm = k.f.state->fleet.ids().front();
  auto res = k.call(http::verb::post, "/kit/vms/" + vm, k.super, R"({"a":[1,2]})");
  ASSERT_EQ(res.result_int(), 200) << res.body();
  auto body = service_fixture::body(res);
  EXPECT_EQ(body["caller"], "super");
  EXPECT_EQ(body["vm"], vm);
  EXPECT_EQ(body["body"], (json{{"a", {1, 2}}}));
}

// whole_number reads query text and whole_value reads a parsed JSON value under the same range.
// The default range accepts the whole 0 to UINT64_MAX span, and one past the maximum is refused.
TEST(RouteKit, the_integer_reader_keeps_its_bounds_at_both_ends) {
  struct bound_case {
    std::string text;
    whole_range range;
    std::optional<std::uint64_t> as_query, as_json;
  };
  const std::vector<bound_case> cases = {
      {"0", {}, 0, 0},
      {"18446744073709551615", {}, UINT64_MAX, UINT64_MAX},
      {"18446744073709551616", {}, std::nullopt, std::nullopt},
      {"7", {1, 7}, 7, 7},
      {"8", {1, 7}, std::nullopt, std::nullopt},
      {"0", {1, 7}, std::nullopt, std::nullopt},
      {"-1", {}, std::nullopt, std::nullopt},
      {"7.0", {}, std::nullopt, std::nullopt},
      {"0x10", {}, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(whole_number(c.text, c.range), c.as_query);
    // Parsing with exceptions off returns a discarded value for text such as "0x10", so
    // whole_value must refuse that value as well.
    EXPECT_EQ(whole_value(json::parse(c.text, nullptr, false), c.range), c.as_json);
  }
}
}  // namespace
}  // namespace vt::demo
