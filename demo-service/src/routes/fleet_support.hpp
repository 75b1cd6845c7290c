#pragma once
// Rules shared by the fleet families (registration, machine actions, certificates,
// audit trail, activity): input checks as plain functions, and the audit entry
// that every change leaves.
#include "http/json_response.hpp"
#include "http/router.hpp"
#include "routes/route_support.hpp"
#include "state/fleet_store.hpp"
#include "state/random_ids.hpp"
#include "state/service_state.hpp"

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace vt::demo {

// Trimmed at both ends (spaces, tabs, line breaks).
std::string trim_spaces(std::string_view text);

// Four decimal parts of 0..255 (at most three digits each), the first 100 and the
// second 64..127: the private network's range 100.64.0.0/10.
bool is_tailscale_address(std::string_view text);

// A registration body as the console sends it, checked: the new record (without
// id, code or times), or the 400 message.
std::expected<vm_record, std::string> read_registration(const json& body);

// A whole decimal number, nothing else (no sign, spaces or fraction).
std::optional<long long> parse_whole_number(std::string_view text);

// The 404 answer for a machine id the fleet does not hold.
response vm_not_found();

// The machine named by the route's {vmId}, or the 404 answer.
std::expected<vm_record, response> find_vm(service_state& state, const route_request& rr);

// Appends an event acted by the caller, from the call's address.
void record_audit(service_state& state, const route_request& rr, const caller& who, std::string event_type,
                  std::optional<std::string> vm_id, std::string result = "Success",
                  std::optional<std::string> metadata = std::nullopt);

response bad_request_message(std::string_view message);
} // namespace vt::demo
