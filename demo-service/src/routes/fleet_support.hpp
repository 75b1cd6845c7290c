#pragma once
// Rules shared by the fleet families (registration, machine actions, certificates,
// audit trail, activity): input checks as plain functions, and the audit entry
// that every change leaves.
#include "http/json_response.hpp"
#include "http/router.hpp"
#include "http/trimmed.hpp"
#include "routes/kit/guarded.hpp"
#include "state/fleet_store.hpp"
#include "state/random_ids.hpp"
#include "state/service_state.hpp"

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace vt::demo {

// Four decimal parts of 0..255 (at most three digits each), the first 100 and the
// second 64..127: the private network's range 100.64.0.0/10.
bool is_tailscale_address(std::string_view text);

// A registration body as the console sends it, checked: the new record (without
// id, code or times), or the 400 message.
std::expected<vm_record, std::string> read_registration(const json& body);

// Appends an event acted by the caller, from the call's address.
void record_audit(service_state& state, const route_call& call, std::string event_type,
                  std::optional<std::string> vm_id, std::string result = "Success",
                  std::optional<std::string> metadata = std::nullopt);
}  // namespace vt::demo
