/*
 * Registers a family's routes, and its test-control routes only when test_control is set.
 */
#include "routes/kit/route_family.hpp"

#include "server/server_context.hpp"

namespace vt::demo {
void add_family(server_context& ctx, route_family family, bool test_control) {
  ctx.routes.add(std::move(family.routes));
  if (test_control) ctx.routes.add(std::move(family.test_control));
}
}  // namespace vt::demo
