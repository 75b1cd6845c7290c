#include "routes/kit/guarded.hpp"
#include "routes/route_tables.hpp"

namespace vt::demo {

route_family watch_routes(service_state& state) {
  const route_kit kit{state};
  return {{
              {http::verb::get, "/api/security/posture",
               kit.guarded(rules::security_read,
                           [&state](const route_call& c) {
                             return json_response(http::status::ok, state.watch.posture(c.rr.now));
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
                             auto list = state.watch.violations(cleared, c.rr.query_value("vmId"));
                             state.policies.apply_lockout_switch(list);
                             return json_response(http::status::ok, list);
                           })},
              {http::verb::get, "/api/varneldns/status",
               kit.guarded(rules::signed_in,
                           [&state](const route_call&) {
                             return json_response(http::status::ok,
                                                  {{"enabled", state.watch.varneldns_enabled()}});
                           })},
          },
          {}};
}
}  // namespace vt::demo
