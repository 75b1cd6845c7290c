/*
 * Looks machines up in the fleet, mapping an unknown id to the one 404 answer.
 */
#include "routes/kit/machine_lookup.hpp"

namespace vt::demo {

response vm_not_found() {
  return error_response(http::status::not_found, "No virtual machine has this id.", "not_found");
}

std::expected<vm_record, response> find_vm(service_state& state, const std::string& vm_id) {
  if (auto vm = state.fleet.get(vm_id)) return *vm;
  return std::unexpected(vm_not_found());
}

std::expected<vm_record, response> find_vm(service_state& state, const route_request& rr) {
  // The {vmId} path parameter goes to the fleet lookup unchanged.
  return find_vm(state, rr.param("vmId"));
}
}  // namespace vt::demo
