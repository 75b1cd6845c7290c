#pragma once
// Requests as the service answers them: a request whose agent took a snapshot
// names the machine's screenshot nearest the moment it was held.
#include "state/approval_store.hpp"
#include "state/service_state.hpp"

#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>
#include <vector>

namespace vt::demo {
nlohmann::json install_json(service_state& state, const install_request& r);
nlohmann::json transfer_json(service_state& state, const transfer_request& r);
nlohmann::json installs_json(service_state& state, const std::vector<install_request>& list);
nlohmann::json transfers_json(service_state& state, const std::vector<transfer_request>& list);

std::optional<install_status> install_status_named(std::string_view text);
}  // namespace vt::demo
