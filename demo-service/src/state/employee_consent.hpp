#pragma once
// The three capabilities of a live view that run only with the employee's own
// consent, and how the consents of a machine's employee narrow what a ticket allows.
#include "state/account_store.hpp"
#include "state/viewing_store.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace vt::demo {

enum class consent_kind { audio, remote_control, microphone };

// "audio", "remote-control", "microphone" as the portal's paths name them.
std::optional<consent_kind> consent_of_path(std::string_view segment);
std::string_view consent_path(consent_kind kind);
// The account's time of consent for that capability (none: not consented).
std::optional<std::string>& consent_field(employee_account& account, consent_kind kind);

// What the machine's flags allow, less what its employee has not consented to.
viewing_permissions narrowed_by_consent(viewing_permissions flags, const employee_account& employee);
}  // namespace vt::demo
