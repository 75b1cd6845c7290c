/*
 * Checks names against the fixed lists, and decides whether a role may use a route from the
 * route's rule and the account's per-tab access levels.
 */
#include "state/permissions.hpp"

#include <algorithm>

namespace vt::demo {

// ReadOnlyMonitor counts as an admin role here; its limits on writes come from check_access.
bool is_admin_role(std::string_view role) {
  return role == "SuperAdministrator" || role == "Administrator" || role == "ReadOnlyMonitor";
}
bool is_tab_key(std::string_view tab) { return std::ranges::find(tab_keys, tab) != tab_keys.end(); }
bool is_access_level(std::string_view level) {
  return std::ranges::find(access_levels, level) != access_levels.end();
}
bool is_capability(std::string_view cap) {
  return std::ranges::find(all_capabilities, cap) != all_capabilities.end();
}

std::optional<std::string> check_access(std::string_view role, const std::map<std::string, std::string>& tabs,
                                        const access_rule& rule) {
  // The checks run in order and the first refusal wins: role, then role set, then write, then tab.
  // Capabilities are not checked here.
  if (!is_admin_role(role)) return "This account cannot use the administration console.";
  switch (rule.roles) {
  case role_set::any_admin:
    break;
  case role_set::managers:
    if (role == "ReadOnlyMonitor") return "Your role does not allow this action.";
    break;
  case role_set::super_only:
    if (role != "SuperAdministrator") return "Only a super administrator can do this.";
    break;
  }
  if (rule.write && role == "ReadOnlyMonitor") return "Your role does not allow this action.";
  // A tab absent from the map does not narrow access. Example: Administrator with a write rule on
  // "Logs" and tabs {Logs: ReadOnly} gets the read-only refusal; with no Logs entry it passes.
  if (rule.tab) {
    auto it = tabs.find(*rule.tab);
    if (it != tabs.end()) {
      if (it->second == "None") return "You do not have access to this area.";
      if (rule.write && it->second == "ReadOnly") return "You have read-only access to this area.";
    }
  }
  return std::nullopt;
}
}  // namespace vt::demo
