#pragma once
// The argument objects of the status connection's events.
#include "hub/break_book.hpp"
#include "state/fleet_store.hpp"

#include <nlohmann/json.hpp>

namespace vt::demo {

inline constexpr std::string_view vm_status_changed_event = "VmStatusChanged";
inline constexpr std::string_view break_changed_event = "BreakChanged";

// {id, status, lastSeenUtc (null when never seen)}
inline nlohmann::json vm_status_changed(const vm_record& vm) {
  return nlohmann::json{
      {"id", vm.id},
      {"status", vm.status},
      {"lastSeenUtc", vm.last_seen ? nlohmann::json(format_utc(*vm.last_seen)) : nlohmann::json()}};
}

}  // namespace vt::demo
