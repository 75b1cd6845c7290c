#pragma once
// Every access rule a route states, declared once and named by what it opens.
#include "state/permissions.hpp"

namespace vt::demo::rules {
inline constexpr bool reading = false, writing = true;

// Any administrator who is signed in.
inline const access_rule signed_in{};
// (The employee portal's calls need no rule here: route_kit::employee admits a signed-in,
// active employee, and each call touches only that employee's own account and machine.)

// The Virtual Machines page: the estate's requests for any administrator, the
// machine's own actions and certificates for a super administrator.
inline const access_rule machines_read{role_set::any_admin, "VirtualMachines", reading};
inline const access_rule machines_super_read{role_set::super_only, "VirtualMachines", reading};
inline const access_rule machines_super_write{role_set::super_only, "VirtualMachines", writing};
// Deciding a held install or file: the managers, unless their Virtual Machines tab is read-only.
inline const access_rule approvals_decide{role_set::managers, "VirtualMachines", writing};
// Registration is also offered on the Employees page to administrators who manage it.
inline const access_rule machine_registration{role_set::managers, "Employees", writing};
inline const access_rule presence_read{role_set::managers, std::nullopt, reading};
// Watching a machine live: the managers, unless their Live Monitoring tab is off.
inline const access_rule live_viewing{role_set::managers, "LiveMonitoring", reading};

inline const access_rule security_read{role_set::any_admin, "Security", reading};
// Releasing locks and clearing violations: whoever has the Security tab to write.
inline const access_rule security_write{role_set::any_admin, "Security", writing};
inline const access_rule policies_read{role_set::any_admin, "Policies", reading};
// Policies are changed by the managers, unless their Policies tab is read-only or off.
inline const access_rule policies_write{role_set::managers, "Policies", writing};
inline const access_rule logs_read{role_set::any_admin, "Logs", reading};
inline const access_rule analytics_read{role_set::any_admin, "Analytics", reading};
// Categorisation rules: the managers' roles decide; a read-only Analytics tab does not
// take the rules card away from them, since the page shows it to those roles.
inline const access_rule category_rules_write{role_set::managers, "Analytics", reading};
// End-of-day reports live in the machine's details panel.
inline const access_rule reports_read{role_set::any_admin, "VirtualMachines", reading};
inline const access_rule reports_write{role_set::any_admin, "VirtualMachines", writing};

// Time limits: a machine's own in its details panel (the managers), those for every
// machine on the Policies page (a super administrator). A change is admitted for the
// managers, then held to the rule of the limit it touches.
inline const access_rule time_limits_change{role_set::managers, std::nullopt, writing};
inline const access_rule machine_time_limits_write{role_set::managers, "VirtualMachines", writing};
inline const access_rule every_machine_time_limits_write{role_set::super_only, "Policies", writing};

// A machine's guard policy, approved accounts and token: the capability decides; the
// organisation's token is the super administrator's alone.
inline const access_rule guard_machine_write{
    role_set::any_admin,
    std::nullopt,
    writing,
    {"ManageGitHubGuard"},
    "You do not have permission to change this machine's guard policy."};
inline const access_rule guard_global_token{role_set::super_only, "Policies", writing};

inline const access_rule administrators_read{role_set::super_only, "Administrators", reading};
inline const access_rule administrators_write{role_set::super_only, "Administrators", writing};

// Screenshots are open to every administrator; recordings sit behind their tab.
inline const access_rule screenshots_read{};
inline const access_rule recordings_read{role_set::any_admin, "Recordings", reading};
inline const access_rule media_delete{role_set::managers,
                                      std::nullopt,
                                      writing,
                                      {"DeleteRecordings", "DeleteScreenshots"},
                                      "You do not have permission to delete recordings or screenshots."};
// Deleting recordings or screenshots, one or many: the capability of the kind (recordings also
// behind their tab); and changing what the cleanup removes by itself.
inline const access_rule recordings_delete{role_set::managers,
                                           "Recordings",
                                           writing,
                                           {"DeleteRecordings"},
                                           "You do not have permission to delete recordings."};
inline const access_rule screenshots_delete{role_set::managers,
                                            std::nullopt,
                                            writing,
                                            {"DeleteScreenshots"},
                                            "You do not have permission to delete screenshots."};
inline const access_rule retention_manage{role_set::managers,
                                          std::nullopt,
                                          writing,
                                          {"ManageDataRetention"},
                                          "You do not have permission to change retention policies."};
}  // namespace vt::demo::rules
