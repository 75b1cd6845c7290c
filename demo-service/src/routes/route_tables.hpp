#pragma once
// The service's own route families: each is `routes/x_routes.cpp` returning its
// routes and its test-control routes; register_core_routes adds them all.
#include "routes/kit/route_family.hpp"
#include "state/service_state.hpp"

#include <string>

namespace vt::demo {
struct server_context;

struct auth_config {
  std::string own_origin;  // e.g. http://127.0.0.1:5080
};

route_family auth_routes(service_state& state, const server_context& ctx, auth_config cfg);
route_family employee_auth_routes(service_state& state);      // sign-in, registration, password resets
route_family employee_profile_routes(service_state& state);   // the employee's record, password and consents
route_family employee_activity_routes(service_state& state);  // the employee's own figures
route_table portal_test_control(service_state& state);        // "/__test/portal/..."
route_family account_routes(service_state& state);
route_family vm_routes(service_state& state);
route_family watch_routes(service_state& state);
route_family violation_routes(service_state& state);
route_table violation_test_control(service_state& state);  // "/__test/security/..."
route_family policy_routes(service_state& state);          // monitoring policies and the maintenance list
route_family approval_routes(service_state& state);        // held installs and file transfers, software
route_table approval_test_control(service_state& state);   // "/__test/approvals/..."
route_family vm_admin_routes(service_state& state);        // registration and the machine's own actions
route_table vm_admin_test_control(service_state& state);   // "/__test/vms/..."
route_family certificate_routes(service_state& state);     // device certificates of the agents
route_family audit_routes(service_state& state);
route_family activity_routes(service_state& state);
route_family activity_rule_routes(service_state& state);
route_family report_routes(service_state& state);
route_family timed_access_routes(service_state& state);
route_family guard_routes(service_state& state);  // website filters, approved GitHub accounts, guard status
// Reset, faults, latency, the request log: test control alone. Other families
// bring their own under the same prefix (e.g. "/__test/hub/...").
route_family test_control_routes(service_state& state);

// Adds every family of this folder to the context's router.
void register_core_routes(server_context& ctx, service_state& state, const std::string& own_origin,
                          bool test_control);
}  // namespace vt::demo
