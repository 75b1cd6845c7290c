/*
 * Builds default toggles from the switch catalogue, checks a console's toggles object against it,
 * and writes toggles back out with exactly the catalogue's keys.
 */
#include "state/policy_catalogue.hpp"

#include <algorithm>

namespace vt::demo {

policy_toggles built_in_toggles() {
  policy_toggles toggles;
  // Every catalogue key starts at its built-in value.
  for (const auto& s : policy_switches) toggles.emplace(s.key, s.built_in);
  return toggles;
}

bool is_policy_key(std::string_view key) {
  return std::ranges::any_of(policy_switches, [key](const policy_switch& s) { return s.key == key; });
}

std::expected<policy_toggles, std::string> read_toggles(const nlohmann::json& body,
                                                        std::initializer_list<std::string_view> extra) {
  // Unknown members are rejected in a first pass over the body, before any missing or non-boolean
  // switch is reported, so an unknown key is always named first.
  if (!body.is_object()) return std::unexpected("The policy must be a JSON object of switches.");
  for (const auto& [key, value] : body.items()) {
    if (std::ranges::find(extra, std::string_view{key}) != extra.end()) continue;
    if (!is_policy_key(key)) return std::unexpected("Unknown policy switch \"" + key + "\".");
  }
  policy_toggles toggles;
  for (const auto& s : policy_switches) {
    const std::string key{s.key};
    auto it = body.find(key);
    // Each catalogue key must be present; a missing one is an error and is not filled from the
    // default.
    if (it == body.end()) return std::unexpected("The policy switch \"" + key + "\" is missing.");
    if (!it->is_boolean()) return std::unexpected("The policy switch \"" + key + "\" must be true or false.");
    toggles.emplace(key, it->get<bool>());
  }
  return toggles;
}

nlohmann::json to_json(const policy_toggles& toggles) {
  auto out = nlohmann::json::object();
  for (const auto& s : policy_switches) {
    auto it = toggles.find(s.key);
    // A key absent from toggles is written with its built-in value, and keys outside the catalogue
    // are dropped.
    out[std::string{s.key}] = it == toggles.end() ? s.built_in : it->second;
  }
  return out;
}
}  // namespace vt::demo
