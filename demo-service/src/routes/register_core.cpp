#include "routes/route_tables.hpp"
#include "server/server_context.hpp"

namespace vt::demo {
void register_core_routes(server_context& ctx, service_state& state, const std::string& own_origin,
                          bool test_control) {
  (void)own_origin;
  ctx.routes.add(vm_routes(state));
  if (test_control)
    ctx.routes.add(test_control_routes(state));
}
} // namespace vt::demo
