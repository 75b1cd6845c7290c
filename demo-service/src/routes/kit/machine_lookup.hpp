#pragma once
// The machine a route names by {vmId}, with the service's one answer for an unknown id.
#include "http/json_response.hpp"
#include "http/router.hpp"
#include "state/service_state.hpp"

#include <expected>

namespace vt::demo {

// 404 {message: "No virtual machine has this id.", code: "not_found"}.
response vm_not_found();

// The machine of the route's {vmId}, or that 404 answer.
std::expected<vm_record, response> find_vm(service_state& state, const route_request& rr);
std::expected<vm_record, response> find_vm(service_state& state, const std::string& vm_id);
}  // namespace vt::demo
