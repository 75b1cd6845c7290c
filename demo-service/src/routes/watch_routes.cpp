#include "routes/route_support.hpp"
#include "routes/route_tables.hpp"

namespace vt::demo {
namespace {
const access_rule security_read{role_set::any_admin, "Security", false};
const access_rule policies_read{role_set::any_admin, "Policies", false};
const access_rule machines_read{role_set::any_admin, "VirtualMachines", false};

template <class F> route_handler guarded(service_state& state, access_rule rule, F answer) {
  return [&state, rule, answer](const route_request& rr) -> response {
    auto who = authorize_admin(state, rr, rule);
    if (!who)
      return who.error();
    return answer(rr);
  };
}
} // namespace

route_table watch_routes(service_state& state) {
  return {
      {http::verb::get, "/api/security/posture",
       guarded(state, security_read,
               [&state](const route_request& rr) { return json_response(http::status::ok, state.watch.posture(rr.now)); })},
      {http::verb::get, "/api/security-violations",
       guarded(state, security_read,
               [&state](const route_request& rr) {
                 std::optional<bool> cleared;
                 if (auto c = rr.query_value("cleared")) {
                   if (*c == "true")
                     cleared = true;
                   else if (*c == "false")
                     cleared = false;
                   else
                     return error_response(http::status::bad_request, "\"cleared\" must be true or false.",
                                           "invalid_request");
                 }
                 return json_response(http::status::ok, state.watch.violations(cleared, rr.query_value("vmId")));
               })},
      {http::verb::get, "/api/monitoring-policies/maintenance",
       guarded(state, policies_read,
               [&state](const route_request&) { return json_response(http::status::ok, state.watch.maintenance()); })},
      {http::verb::get, "/api/install-requests/pending",
       guarded(state, machines_read,
               [&state](const route_request&) { return json_response(http::status::ok, state.watch.pending_installs()); })},
      {http::verb::get, "/api/file-transfer-requests/pending",
       guarded(state, machines_read,
               [&state](const route_request&) { return json_response(http::status::ok, state.watch.pending_transfers()); })},
      {http::verb::get, "/api/varneldns/status",
       guarded(state, access_rule{},
               [&state](const route_request&) {
                 return json_response(http::status::ok, {{"enabled", state.watch.varneldns_enabled()}});
               })},
  };
}
} // namespace vt::demo
