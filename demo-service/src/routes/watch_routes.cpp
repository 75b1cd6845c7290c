#include "routes/kit/guarded.hpp"
#include "routes/kit/whole_number.hpp"
#include "routes/route_tables.hpp"

namespace vt::demo {
namespace {
response violation_change_answer(const watch_store::change& ch) {
  if (ch.status != 200) return error_response(static_cast<http::status>(ch.status), ch.message);
  return json_response(http::status::ok, ch.violation);
}

// A lock the policies switched off (lockout off, maintenance on) is no lock to time.
bool holds_lock_now(service_state& state, const std::string& id) {
  auto list = state.watch.violations(false, std::nullopt);
  state.policies.apply_lockout_switch(list);
  for (const auto& v : list)
    if (v["id"] == id) return v["lockoutInEffect"].get<bool>();
  return true;  // unknown ids get the store's 404
}
}  // namespace

route_family watch_routes(service_state& state) {
  const route_kit kit{state};
  return {{
              {http::verb::get, "/api/security/posture",
               kit.guarded(rules::security_read,
                           [&state](const route_call&) {
                             return json_response(http::status::ok, state.watch.posture(state.watch.now()));
                           })},
              {http::verb::get, "/api/security-violations",
               kit.guarded(rules::security_read,
                           [&state](const route_call& c) {
                             std::optional<bool> cleared;
                             if (auto text = c.rr.query_value("cleared")) {
                               if (*text == "true")
                                 cleared = true;
                               else if (*text == "false")
                                 cleared = false;
                               else
                                 return bad_request("\"cleared\" must be true or false.");
                             }
                             state.watch.release_due(state.watch.now());
                             auto list = state.watch.violations(cleared, c.rr.query_value("vmId"));
                             state.policies.apply_lockout_switch(list);
                             return json_response(http::status::ok, list);
                           })},
              {http::verb::post, "/api/security-violations/{id}/clear",
               kit.guarded(rules::security_write,
                           [&state](const route_call& c) {
                             return violation_change_answer(
                                 state.watch.clear(std::string{c.rr.param("id")}, state.watch.now()));
                           })},
              {http::verb::post, "/api/security-violations/{id}/lock-timer",
               kit.guarded(rules::security_write, reads::body,
                           [&state](const route_call& c) {
                             auto n = required_whole(c.body, "minutes", {15, 1440},
                                                     "\"minutes\" must be 15, 60, 240 or 1440.");
                             if (!n) return n.error();
                             if (*n != 15 && *n != 60 && *n != 240 && *n != 1440)
                               return bad_request("\"minutes\" must be 15, 60, 240 or 1440.");
                             std::string id{c.rr.param("id")};
                             state.watch.release_due(state.watch.now());
                             if (!holds_lock_now(state, id))
                               return error_response(http::status::conflict,
                                                     "This violation is not holding a lock.");
                             return violation_change_answer(
                                 state.watch.set_lock_timer(id, static_cast<int>(*n), state.watch.now()));
                           })},
              {http::verb::get, "/api/varneldns/status",
               kit.guarded(
                   rules::signed_in,
                   [&state](const route_call&) {
                     return json_response(http::status::ok, {{"enabled", state.watch.varneldns_enabled()}});
                   })},
          },
          watch_test_control(state)};
}
}  // namespace vt::demo
