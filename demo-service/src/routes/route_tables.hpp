#pragma once
// One table per API family; each captures the shared state it needs.
#include "http/router.hpp"
#include "state/service_state.hpp"

#include <string>

namespace vt::demo {
struct server_context;

struct auth_config {
  std::string own_origin; // e.g. http://127.0.0.1:5080
};

route_table auth_routes(service_state& state, const server_context& ctx, auth_config cfg);
route_table employee_auth_routes(service_state& state);
route_table account_routes(service_state& state);
route_table vm_routes(service_state& state);
route_table watch_routes(service_state& state);
route_table vm_admin_routes(service_state& state);    // registration and the machine's own actions
route_table certificate_routes(service_state& state); // device certificates of the agents
route_table audit_routes(service_state& state);
route_table activity_routes(service_state& state);
// Only registered with --test-control. Other families append their own tables
// under the same prefix (e.g. "/__test/hub/...").
route_table test_control_routes(service_state& state);
route_table fleet_test_control_routes(service_state& state); // "/__test/vms/..."
} // namespace vt::demo

namespace vt::demo {
// Adds every family of this folder to the context's router.
void register_core_routes(server_context& ctx, service_state& state, const std::string& own_origin,
                          bool test_control);
} // namespace vt::demo
