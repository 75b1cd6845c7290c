/*
 * Serves two read-only views of the watch state: the security posture computed at the request's
 * time, for callers allowed to read security, and whether varneldns is enabled, for any signed-in
 * caller. There are no test-control routes.
 */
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
