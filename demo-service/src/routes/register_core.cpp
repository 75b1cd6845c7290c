/*
 * Registers every route family of this folder on the server context's router. Each add_family call
 * gets the same test-control flag.
 */
#include "routes/route_tables.hpp"
#include "server/server_context.hpp"

namespace vt::demo {
void register_core_routes(server_context& ctx, service_state& state, const std::string& own_origin,
                          bool test_control) {
  // Only the auth family takes the server context and the service's own origin; every other family
  // is built from the shared state alone.
  add_family(ctx, auth_routes(state, ctx, auth_config{own_origin}), test_control);
  add_family(ctx, employee_auth_routes(state), test_control);
  add_family(ctx, employee_profile_routes(state), test_control);
  add_family(ctx, employee_activity_routes(state), test_control);
  add_family(ctx, account_routes(state), test_control);
  add_family(ctx, vm_routes(state), test_control);
  add_family(ctx, watch_routes(state), test_control);
  add_family(ctx, violation_routes(state), test_control);
  add_family(ctx, policy_routes(state), test_control);
  add_family(ctx, approval_routes(state), test_control);
  add_family(ctx, vm_admin_routes(state), test_control);
  add_family(ctx, certificate_routes(state), test_control);
  add_family(ctx, audit_routes(state), test_control);
  add_family(ctx, activity_routes(state), test_control);
  add_family(ctx, activity_rule_routes(state), test_control);
  add_family(ctx, report_routes(state), test_control);
  add_family(ctx, timed_access_routes(state), test_control);
  add_family(ctx, guard_routes(state), test_control);
  // test_control_routes is added with the same flag as the others, though its ordinary route table
  // is empty.
  add_family(ctx, test_control_routes(state), test_control);
}
}  // namespace vt::demo
