// Request data in headers: the one function that sets such a header, the redirect built
// on it, and the callers that pass request data through it.
#include "http/cors.hpp"
#include "http/header_value.hpp"

#include <gtest/gtest.h>

namespace vt::demo {
namespace {

struct value_case {
  const char* name;
  std::string value;
  bool safe;
};

const std::vector<value_case> values = {
    {"plain address", "http://127.0.0.1:5080/?view=x&sso=success", true},
    {"empty", "", true},
    {"tab and UTF-8", "a\tb é 漢", true},
    {"injected cookie line", "http://127.0.0.1:5080/\r\nSet-Cookie: vt_refresh=stolen", false},
    {"bare CR", "http://127.0.0.1:5080/\rx", false},
    {"bare LF", "http://127.0.0.1:5080/\nx", false},
    {"NUL", std::string{"http://127.0.0.1:5080/\0x", 24}, false},
    {"CR at the very end", "x\r", false},
    {"LF at the very start", "\nx", false},
};

TEST(HeaderValue, IsSetOnlyWithoutCrLfOrNul) {
  for (const auto& c : values) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(is_header_safe(c.value), c.safe);
    response res{http::status::ok, 11};
    EXPECT_EQ(set_header(res, http::field::content_location, c.value), c.safe);
    if (c.safe)
      EXPECT_EQ(res[http::field::content_location], c.value);
    else
      EXPECT_EQ(res.find(http::field::content_location), res.end()) << "nothing is set";
  }
}

TEST(Redirect, CarriesTheLocationOrIsRefused) {
  for (const auto& c : values) {
    SCOPED_TRACE(c.name);
    auto res = redirect_to(c.value);
    ASSERT_EQ(res.has_value(), c.safe);
    if (!c.safe) continue;
    EXPECT_EQ(res->result(), http::status::found);
    EXPECT_EQ(res->at(http::field::location), c.value);
    EXPECT_EQ(res->at(http::field::cache_control), "no-store");
    EXPECT_EQ(res->find(http::field::set_cookie), res->end());
  }
}

TEST(Cors, AnOriginThatCannotBeAHeaderGetsNoCorsHeadersEvenWhenAdmitted) {
  const std::string bad = "http://evil.example\r\nSet-Cookie: vt_refresh=stolen";
  cors_policy cors{{"http://127.0.0.1:5080", bad}};
  for (const auto& [origin, admitted] :
       {std::pair{std::string{"http://127.0.0.1:5080"}, true}, std::pair{bad, false}}) {
    SCOPED_TRACE(origin);
    request preflight{http::verb::options, "/api/vms", 11};
    preflight.set(http::field::origin, origin);
    preflight.set(http::field::access_control_request_method, "POST");
    auto answer = cors.preflight(preflight);
    EXPECT_EQ(answer.result_int(), admitted ? 204 : 403);
    EXPECT_EQ(answer.count(http::field::access_control_allow_origin), admitted ? 1u : 0u);

    request call{http::verb::get, "/api/vms", 11};
    call.set(http::field::origin, origin);
    response res{http::status::ok, 11};
    cors.decorate(call, res);
    EXPECT_EQ(res.count(http::field::access_control_allow_origin), admitted ? 1u : 0u);
    EXPECT_EQ(res.count(http::field::access_control_allow_credentials), admitted ? 1u : 0u);
    EXPECT_EQ(res.count(http::field::set_cookie), 0u);
  }
}
}  // namespace
}  // namespace vt::demo
