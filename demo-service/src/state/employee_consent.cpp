/*
 * Maps the three consent kinds to and from their path segments and to the account field that holds
 * each consent time. narrowed_by_consent clears any viewing flag the employee has not consented
 * to.
 */
#include "state/employee_consent.hpp"

namespace vt::demo {

// An exact, case-sensitive match. Any other segment names no consent kind.
std::optional<consent_kind> consent_of_path(std::string_view segment) {
  if (segment == "audio") return consent_kind::audio;
  if (segment == "remote-control") return consent_kind::remote_control;
  if (segment == "microphone") return consent_kind::microphone;
  return std::nullopt;
}

std::string_view consent_path(consent_kind kind) {
  switch (kind) {
  case consent_kind::audio:
    return "audio";
  case consent_kind::remote_control:
    return "remote-control";
  case consent_kind::microphone:
    return "microphone";
  }
  return "";
}

// Returns a reference into the account, so callers set or clear a consent through it. Microphone,
// and any value outside the enum, land on the microphone field.
std::optional<std::string>& consent_field(employee_account& account, consent_kind kind) {
  switch (kind) {
  case consent_kind::audio:
    return account.audio_consent_utc;
  case consent_kind::remote_control:
    return account.remote_control_consent_utc;
  case consent_kind::microphone:
    break;
  }
  return account.microphone_consent_utc;
}

// A flag survives only if the machine allows it and a consent time is present, so consent never
// turns a flag on.
viewing_permissions narrowed_by_consent(viewing_permissions flags, const employee_account& employee) {
  flags.audio = flags.audio && employee.audio_consent_utc.has_value();
  flags.remote_control = flags.remote_control && employee.remote_control_consent_utc.has_value();
  flags.microphone = flags.microphone && employee.microphone_consent_utc.has_value();
  return flags;
}
}  // namespace vt::demo
