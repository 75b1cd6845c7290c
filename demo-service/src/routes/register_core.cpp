#include "routes/route_tables.hpp"
#include "server/server_context.hpp"

namespace vt::demo {
void register_core_routes(server_context& ctx, service_state& state, const std::string& own_origin,
                          bool test_control) {
  ctx.routes.add(auth_routes(state, ctx, auth_config{own_origin}));
  ctx.routes.add(employee_auth_routes(state));
  ctx.routes.add(account_routes(state));
  ctx.routes.add(vm_routes(state));
  ctx.routes.add(watch_routes(state));
  ctx.routes.add(vm_admin_routes(state));
  ctx.routes.add(certificate_routes(state));
  ctx.routes.add(audit_routes(state));
  ctx.routes.add(activity_routes(state));
  if (test_control) {
    ctx.routes.add(test_control_routes(state));
    ctx.routes.add(fleet_test_control_routes(state));
  }
}
} // namespace vt::demo
