#pragma once
// Roles, tab keys, access levels and capabilities, and the rule every route applies.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace vt::demo {

inline const std::vector<std::string> tab_keys = {
    "LiveMonitoring", "VirtualMachines", "Employees", "Analytics", "Logs",
    "Administrators", "Security",        "Settings",  "Policies",  "Recordings"};
inline const std::vector<std::string> access_levels = {"None", "ReadOnly", "ReadWrite"};
inline const std::vector<std::string> all_capabilities = {
    "ManageDataRetention",      "DeleteRecordings",        "DeleteScreenshots",     "DeleteMessages",
    "ManageGitHubGuard",        "VarnelDnsView",           "VarnelDnsManagePolicy", "VarnelDnsManageDenylist",
    "VarnelDnsManageAllowlist", "VarnelDnsManageGitHub",   "VarnelDnsManageGoogle", "VarnelDnsManageDlp",
    "VarnelDnsViewLogs",        "VarnelDnsManageSettings", "VarnelDnsOverride",     "VarnelDnsViewAnalytics"};

bool is_admin_role(std::string_view role);
bool is_tab_key(std::string_view tab);
bool is_access_level(std::string_view level);
bool is_capability(std::string_view cap);

enum class role_set { any_admin, managers /* Super + Administrator */, super_only };

// What a route needs. `tab` narrows: a tab at None refuses; a write also refuses ReadOnly.
// With `any_capability`, the caller must also hold one of them (the route kit checks
// that: capabilities belong to the account, not to the token).
struct access_rule {
  access_rule() = default;
  access_rule(role_set r, std::optional<std::string> t, bool w, std::vector<std::string> caps = {},
              std::string refusal = {})
      : roles(r),
        tab(std::move(t)),
        write(w),
        any_capability(std::move(caps)),
        capability_refusal(std::move(refusal)) {}

  role_set roles = role_set::any_admin;
  std::optional<std::string> tab;
  bool write = false;
  std::vector<std::string> any_capability;
  std::string capability_refusal;
};

// nullopt when role and tab allow it, otherwise the refusal text for the 403 body.
std::optional<std::string> check_access(std::string_view role, const std::map<std::string, std::string>& tabs,
                                        const access_rule& rule);
}  // namespace vt::demo
