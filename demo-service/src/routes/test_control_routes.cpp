/*
 * Builds the test-only control table. It can reset the service state, switch refresh refusal on or
 * off, and expire or directly issue administrator refresh sessions. It can also inject faults and
 * latency for a path, and read or clear the per-path call counts. Every route uses kit.open rather
 * than an admin guard. Each one acts on the shared state's test_control, admin_sessions or
 * accounts members. The family returns these routes only as its test-control table.
 */
#include "http/cookies.hpp"
#include "routes/kit/guarded.hpp"
#include "routes/kit/json_body.hpp"
#include "routes/kit/whole_number.hpp"
#include "routes/refresh_cookie.hpp"
#include "routes/route_tables.hpp"
#include "state/utc_text.hpp"

namespace vt::demo {
namespace {
// Faults and latency are keyed by path alone, so only an absolute path with no query is accepted;
// "api/x" and "/api/x?y=1" both give nullopt.
std::optional<std::string> path_member(const json& body) {
  auto p = text_member(body, "path");
  if (!p || p->empty() || p->front() != '/' || p->find('?') != std::string::npos) return std::nullopt;
  return p;
}
}  // namespace

// The service's own test control: reset, refresh-cookie switches, faults, latency
// and the request log. Only registered with --test-control.
route_family test_control_routes(service_state& state) {
  const route_kit kit{state};
  route_table control{
      {http::verb::post, "/__test/reset",
       kit.open(reads::nothing,
                [&state](const route_call&) {
                  state.reset();
                  return no_content();
                })},
      {http::verb::post, "/__test/refresh/refuse",
       kit.open(reads::body,
                [&state](const route_call& c) {
                  // A missing member, or any non-boolean such as the string "true", is refused
                  // rather than read as false.
                  auto on = c.body.find("on");
                  if (on == c.body.end() || !on->is_boolean())
                    return bad_request("\"on\" must be true or false.");
                  state.test_control.set_refuse_refresh(on->get<bool>());
                  return no_content();
                })},
      {http::verb::post, "/__test/refresh/expire-all",
       kit.open(reads::nothing,
                [&state](const route_call&) {
                  // This acts on the same admin session store that issue_refresh_cookie draws
                  // values from.
                  state.admin_sessions.expire_all();
                  return no_content();
                })},
      // The session a password sign-in of the account would leave behind, without the sign-in
      // screen: the same cookie from the same store, so the console restores it as usual.
      {http::verb::post, "/__test/refresh/issue",
       kit.open(reads::body,
                [&state](const route_call& c) {
                  auto email = text_member(c.body, "email");
                  if (!email || email->empty())
                    return bad_request("\"email\" must be a demo administrator's email address.");
                  // A missing account gives 404 and a non-Active one gives 403, the same Active
                  // test that authorize_admin applies.
                  auto admin = state.accounts.find_admin_by_email(*email);
                  if (!admin)
                    return error_response(http::status::not_found, "No administrator has this email address.",
                                          "not_found");
                  if (admin->status != "Active")
                    return error_response(http::status::forbidden, "This administrator account is disabled.",
                                          "account_disabled");
                  // The login is recorded first and the account is read again, so the returned
                  // administrator shows the new login time. value_or keeps the earlier copy if the
                  // second lookup finds nothing.
                  state.accounts.record_admin_login(admin->id, format_utc(c.rr.now));
                  auto fresh = state.accounts.find_admin(admin->id).value_or(*admin);
                  auto res = json_response(http::status::ok,
                                           {{"administrator", to_json(fresh)},
                                            {"maxAgeSeconds", state.admin_sessions.lifetime().count()}});
                  // The cookie is added to the already built JSON response. Its cross-site choice
                  // comes from comparing the request's origin with its Host header.
                  issue_refresh_cookie(res, state, admin->id, c.rr.now,
                                       is_cross_site(c.rr.origin, c.rr.header(http::field::host)));
                  return res;
                })},
      {http::verb::post, "/__test/fault",
       kit.open(reads::body,
                [&state](const route_call& c) {
                  const auto& b = c.body;
                  auto path = path_member(b);
                  if (!path)
                    return bad_request("\"path\" must be a path beginning with \"/\" and without a query.");
                  injected_fault f;
                  // count is required and must lie in 0..100000; a failure comes back as the 400
                  // response inside the expected.
                  auto count =
                      required_whole(b, "count", {0, 100000}, "\"count\" must be a whole number from 0.");
                  if (!count) return count.error();
                  f.remaining = static_cast<int>(*count);
                  // truncate is optional; when absent, the injected_fault default stays. When
                  // present, only a boolean is accepted.
                  if (auto t = b.find("truncate"); t != b.end()) {
                    if (!t->is_boolean()) return bad_request("\"truncate\" must be true or false.");
                    f.truncate = t->get<bool>();
                  }
                  // status is optional: the outer expected fails on a bad value, and the inner
                  // optional is empty when the member is absent.
                  auto status = member_whole(b, "status", {200, 599},
                                             "\"status\" must be an HTTP status from 200 to 599.");
                  if (!status) return status.error();
                  // Without a status, truncate must be true; a fault with neither is refused.
                  if (*status)
                    f.status = static_cast<int>(**status);
                  else if (!f.truncate)
                    return bad_request("Give a \"status\" or \"truncate\": true.");
                  // Any non-null body is kept as its serialized JSON text, so objects, arrays and
                  // strings all keep their JSON form.
                  if (auto bd = b.find("body"); bd != b.end() && !bd->is_null()) f.body = bd->dump();
                  state.test_control.set_fault(*path, std::move(f));
                  return no_content();
                })},
      {http::verb::post, "/__test/latency",
       kit.open(reads::body,
                [&state](const route_call& c) {
                  auto path = path_member(c.body);
                  if (!path)
                    return bad_request("\"path\" must be a path beginning with \"/\" and without a query.");
                  auto ms = required_whole(c.body, "ms", {0, 120000},
                                           "\"ms\" must be a whole number of milliseconds from 0 to 120000.");
                  if (!ms) return ms.error();
                  // The delay is bounded to 0..120000 milliseconds for each path.
                  state.test_control.set_latency(*path, std::chrono::milliseconds(*ms));
                  return no_content();
                })},
      {http::verb::get, "/__test/requests",
       kit.open(reads::nothing,
                [&state](const route_call& c) {
                  // With a path query, only that path's count is returned; otherwise all counts
                  // come back as one object keyed by path.
                  if (auto p = c.rr.query_value("path"))
                    return json_response(http::status::ok,
                                         {{"path", *p}, {"count", state.test_control.call_count(*p)}});
                  json counts = json::object();
                  for (const auto& [path, n] : state.test_control.call_counts()) counts[path] = n;
                  return json_response(http::status::ok, {{"counts", counts}});
                })},
      {http::verb::delete_, "/__test/requests",
       kit.open(reads::nothing,
                [&state](const route_call&) {
                  state.test_control.clear_log();
                  return no_content();
                })},
  };
  // The ordinary route table is empty: every route of this family is test control.
  return {{}, std::move(control)};
}
}  // namespace vt::demo
