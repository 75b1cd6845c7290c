#pragma once
// The switches of a monitoring policy: the catalogue of keys with their built-in
// defaults, and the reading of a toggles object a console sends.
#include <nlohmann/json.hpp>

#include <array>
#include <expected>
#include <map>
#include <string>
#include <string_view>

namespace vt::demo {

struct policy_switch {
  std::string_view key;
  bool built_in;  // what a policy never saved holds
};

inline constexpr std::array<policy_switch, 17> policy_switches = {{
    {"screenStreaming", true},
    {"screenRecording", true},
    {"nightRecording", false},
    {"activityLogging", true},
    {"periodicScreenshots", true},
    {"urlFiltering", true},
    {"gitHubAccountRestriction", false},
    {"deviceLockdown", false},
    {"blockedApplicationReporting", true},
    {"audio", false},
    {"remoteControl", false},
    {"twoWayChat", true},
    {"microphone", false},
    {"antiTamper", true},
    {"violationLockout", true},
    {"maintenanceMode", false},
    {"aiDailyReport", true},
}};

using policy_toggles = std::map<std::string, bool, std::less<>>;

policy_toggles built_in_toggles();
bool is_policy_key(std::string_view key);

// Every catalogue key as a boolean and nothing else, except the members named in
// `extra` (read by the caller); otherwise the 400 message.
std::expected<policy_toggles, std::string> read_toggles(const nlohmann::json& body,
                                                        std::initializer_list<std::string_view> extra = {});
nlohmann::json to_json(const policy_toggles& toggles);
}  // namespace vt::demo
