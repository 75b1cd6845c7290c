#pragma once
// A family of calls as the service registers it: its routes, and the test-control
// routes that come with it (registered only with --test-control).
#include "http/router.hpp"

namespace vt::demo {
struct server_context;

struct route_family {
  route_table routes;
  route_table test_control;
};

void add_family(server_context& ctx, route_family family, bool test_control);
}  // namespace vt::demo
