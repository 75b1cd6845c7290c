/*
 * Checks how the router picks a route for a method and path, how it handles literal and {name}
 * segments, what parameters and allowed methods it reports, and how it refuses a repeated
 * registration. It also checks the query-string and request-target helpers. sample_router builds
 * five routes whose handlers each return a distinct tag as the body, so a match is confirmed by
 * calling the handler it found and comparing that body. match reports found (null on no route),
 * path_known and allowed separately, so a known path with the wrong method can be told apart from
 * an unknown path.
 */
#include "http/router.hpp"
#include "http/url.hpp"

#include <gtest/gtest.h>

namespace vt::demo {
namespace {

// 11 is HTTP/1.1 in Beast's version encoding. The tag is the only body, so comparing bodies tells
// which route matched.
response tagged(std::string tag) {
  response res{http::status::ok, 11};
  res.body() = std::move(tag);
  return res;
}

router sample_router() {
  router r;
  r.add({{http::verb::get, "/api/vms", [](const route_request&) { return tagged("list"); }},
         {http::verb::post, "/api/vms", [](const route_request&) { return tagged("create"); }},
         {http::verb::get, "/api/vms/{id}", [](const route_request&) { return tagged("one"); }},
         {http::verb::get, "/api/administrators/me", [](const route_request&) { return tagged("me"); }},
         {http::verb::get, "/api/administrators/{id}/capabilities",
          [](const route_request&) { return tagged("caps"); }}});
  return r;
}

struct match_case {
  http::verb method;
  std::string path;
  std::string expected_tag;  // empty: no route
  bool path_known;
  std::map<std::string, std::string> params;
};

// Cases covered: a trailing slash still matches, HEAD matches a GET route, and "me/capabilities"
// fills {id} with "me". An encoded slash, a bad escape, an extra segment or an empty segment gives
// no route and an unknown path.
TEST(Router, MatchesLiteralAndParameterSegmentsAndReportsOtherMethods) {
  auto r = sample_router();
  const std::vector<match_case> cases = {
      {http::verb::get, "/api/vms", "list", true, {}},
      {http::verb::post, "/api/vms", "create", true, {}},
      {http::verb::delete_, "/api/vms", "", true, {}},
      {http::verb::get, "/api/vms/", "list", true, {}},
      {http::verb::get, "/api/vms/abc-1", "one", true, {{"id", "abc-1"}}},
      {http::verb::get, "/api/vms/a%20b", "one", true, {{"id", "a b"}}},
      {http::verb::get, "/api/vms/a%2Fb", "", false, {}},  // an encoded slash is not a segment value
      {http::verb::get, "/api/vms/%zz", "", false, {}},    // malformed escape
      {http::verb::get, "/api/vms/1/extra", "", false, {}},
      {http::verb::get, "/api//vms", "", false, {}},
      {http::verb::get, "/api/administrators/me", "me", true, {}},
      {http::verb::get, "/api/administrators/me/capabilities", "caps", true, {{"id", "me"}}},
      {http::verb::get, "/api/administrators/x7/capabilities", "caps", true, {{"id", "x7"}}},
      {http::verb::head, "/api/vms", "list", true, {}},
      {http::verb::get, "/api/unknown", "", false, {}},
      {http::verb::get, "/", "", false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto m = r.match(c.method, c.path);
    EXPECT_EQ(m.path_known, c.path_known);
    if (c.expected_tag.empty()) {
      EXPECT_EQ(m.found, nullptr);
      continue;
    }
    ASSERT_NE(m.found, nullptr);
    request req;
    // Only the path and the matched params are filled in, which is all the tag handlers need.
    route_request rr{req, c.path, m.params, {}, "", "", {}};
    EXPECT_EQ(m.found->handler(rr).body(), c.expected_tag);
    EXPECT_EQ(m.params, c.params);
  }
}

// The literal "me" route was registered before the {id} route added here, and the literal still
// wins for "me", while any other id goes to the parameter route.
TEST(Router, LiteralRouteRegisteredBeforeParameterRouteWins) {
  auto r = sample_router();
  r.add(
      {{http::verb::get, "/api/administrators/{id}", [](const route_request&) { return tagged("by-id"); }}});
  request req;
  auto me = r.match(http::verb::get, "/api/administrators/me");
  ASSERT_NE(me.found, nullptr);
  EXPECT_EQ(me.found->handler(route_request{req, "", {}, {}, "", "", {}}).body(), "me");
  auto other = r.match(http::verb::get, "/api/administrators/a1");
  ASSERT_NE(other.found, nullptr);
  EXPECT_EQ(other.params.at("id"), "a1");
}

// Repeating the same method and pattern throws logic_error, while the same pattern under another
// method is a new route.
TEST(Router, RegisteringTheSameMethodAndPatternTwiceThrows) {
  auto r = sample_router();
  EXPECT_THROW(r.add({{http::verb::get, "/api/vms", [](const route_request&) { return tagged("again"); }}}),
               std::logic_error);
  EXPECT_NO_THROW(r.add({{http::verb::put, "/api/vms", [](const route_request&) { return tagged("put"); }}}));
}

TEST(Router, MethodMismatchListsTheAllowedMethods) {
  auto r = sample_router();
  auto m = r.match(http::verb::patch, "/api/vms");
  EXPECT_EQ(m.found, nullptr);
  EXPECT_TRUE(m.path_known);
  // The allowed methods come back in the order they were registered: GET, then POST.
  EXPECT_EQ(m.allowed, (std::vector<http::verb>{http::verb::get, http::verb::post}));
}

// Cases covered: a repeated key keeps its first value, '+' becomes a space, escapes decode as
// UTF-8 bytes, and a key with no '=' gets an empty value. A bad escape drops only its own pair,
// and empty keys are skipped.
TEST(QueryString, DecodesPairsAndKeepsTheFirstOccurrence) {
  struct qcase {
    std::string query;
    std::map<std::string, std::string> expected;
  };
  const std::vector<qcase> cases = {
      {"", {}},
      {"page=2&pageSize=200", {{"page", "2"}, {"pageSize", "200"}}},
      {"a=1&a=2", {{"a", "1"}}},
      {"name=J%C3%BCrgen+M", {{"name", "Jürgen M"}}},
      {"flag&x=", {{"flag", ""}, {"x", ""}}},
      {"bad=%4&ok=1", {{"ok", "1"}}},
      {"&&=v&k=v", {{"k", "v"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    EXPECT_EQ(parse_query(c.query), c.expected);
  }
}

// Only the first '?' splits the target, so later ones stay in the query. A target with no '?' has
// an empty query.
TEST(QueryString, SplitsTheTargetAtTheFirstQuestionMark) {
  auto t = split_request_target("/hubs/monitor?id=a?b&x=1");
  EXPECT_EQ(t.path, "/hubs/monitor");
  EXPECT_EQ(t.query, "id=a?b&x=1");
  auto bare = split_request_target("/api/vms");
  EXPECT_EQ(bare.path, "/api/vms");
  EXPECT_TRUE(bare.query.empty());
}
}  // namespace
}  // namespace vt::demo
