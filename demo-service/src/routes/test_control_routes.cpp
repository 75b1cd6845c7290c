#include "http/cookies.hpp"
#include "routes/refresh_cookie.hpp"
#include "routes/route_support.hpp"
#include "routes/route_tables.hpp"
#include "state/utc_text.hpp"

namespace vt::demo {
namespace {
response bad(std::string_view message) { return error_response(http::status::bad_request, message, "invalid_request"); }

std::optional<std::string> path_member(const json& body) {
  auto p = text_member(body, "path");
  if (!p || p->empty() || p->front() != '/' || p->find('?') != std::string::npos)
    return std::nullopt;
  return p;
}
} // namespace

route_table test_control_routes(service_state& state) {
  return {
      {http::verb::post, "/__test/reset",
       [&state](const route_request&) {
         state.reset();
         return no_content();
       }},
      {http::verb::post, "/__test/refresh/refuse",
       [&state](const route_request& rr) {
         auto body = parse_json_object(rr.req);
         if (body.error)
           return *body.error;
         auto on = body.value->find("on");
         if (on == body.value->end() || !on->is_boolean())
           return bad("\"on\" must be true or false.");
         state.test_control.set_refuse_refresh(on->get<bool>());
         return no_content();
       }},
      {http::verb::post, "/__test/refresh/expire-all",
       [&state](const route_request&) {
         state.admin_sessions.expire_all();
         return no_content();
       }},
      // The session a password sign-in of the account would leave behind, without the sign-in
      // screen: the same cookie from the same store, so the console restores it as usual.
      {http::verb::post, "/__test/refresh/issue",
       [&state](const route_request& rr) {
         auto body = parse_json_object(rr.req);
         if (body.error)
           return *body.error;
         auto email = text_member(*body.value, "email");
         if (!email || email->empty())
           return bad("\"email\" must be a demo administrator's email address.");
         auto admin = state.accounts.find_admin_by_email(*email);
         if (!admin)
           return error_response(http::status::not_found, "No administrator has this email address.", "not_found");
         if (admin->status != "Active")
           return error_response(http::status::forbidden, "This administrator account is disabled.", "account_disabled");
         state.accounts.record_admin_login(admin->id, format_utc(rr.now));
         auto fresh = state.accounts.find_admin(admin->id).value_or(*admin);
         auto res = json_response(http::status::ok, {{"administrator", to_json(fresh)},
                                                     {"maxAgeSeconds", state.admin_sessions.lifetime().count()}});
         issue_refresh_cookie(res, state, admin->id, rr.now,
                              is_cross_site(rr.origin, rr.header(http::field::host)));
         return res;
       }},
      {http::verb::post, "/__test/fault",
       [&state](const route_request& rr) {
         auto body = parse_json_object(rr.req);
         if (body.error)
           return *body.error;
         const auto& b = *body.value;
         auto path = path_member(b);
         if (!path)
           return bad("\"path\" must be a path beginning with \"/\" and without a query.");
         injected_fault f;
         auto count = b.find("count");
         if (count == b.end() || !count->is_number_integer() || count->get<long long>() < 0 ||
             count->get<long long>() > 100000)
           return bad("\"count\" must be a whole number from 0.");
         f.remaining = count->get<int>();
         if (auto t = b.find("truncate"); t != b.end()) {
           if (!t->is_boolean())
             return bad("\"truncate\" must be true or false.");
           f.truncate = t->get<bool>();
         }
         if (auto s = b.find("status"); s != b.end()) {
           if (!s->is_number_integer() || s->get<int>() < 200 || s->get<int>() > 599)
             return bad("\"status\" must be an HTTP status from 200 to 599.");
           f.status = s->get<int>();
         } else if (!f.truncate) {
           return bad("Give a \"status\" or \"truncate\": true.");
         }
         if (auto bd = b.find("body"); bd != b.end() && !bd->is_null())
           f.body = bd->dump();
         state.test_control.set_fault(*path, std::move(f));
         return no_content();
       }},
      {http::verb::post, "/__test/latency",
       [&state](const route_request& rr) {
         auto body = parse_json_object(rr.req);
         if (body.error)
           return *body.error;
         auto path = path_member(*body.value);
         auto ms = body.value->find("ms");
         if (!path)
           return bad("\"path\" must be a path beginning with \"/\" and without a query.");
         if (ms == body.value->end() || !ms->is_number_integer() || ms->get<long long>() < 0 ||
             ms->get<long long>() > 120000)
           return bad("\"ms\" must be a whole number of milliseconds from 0 to 120000.");
         state.test_control.set_latency(*path, std::chrono::milliseconds(ms->get<long long>()));
         return no_content();
       }},
      {http::verb::get, "/__test/requests",
       [&state](const route_request& rr) {
         if (auto p = rr.query_value("path"))
           return json_response(http::status::ok, {{"path", *p}, {"count", state.test_control.call_count(*p)}});
         json counts = json::object();
         for (const auto& [path, n] : state.test_control.call_counts())
           counts[path] = n;
         return json_response(http::status::ok, {{"counts", counts}});
       }},
      {http::verb::delete_, "/__test/requests",
       [&state](const route_request&) {
         state.test_control.clear_log();
         return no_content();
       }},
  };
}
} // namespace vt::demo
