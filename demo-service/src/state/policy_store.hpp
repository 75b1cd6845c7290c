#pragma once
// Monitoring policies: the global policy every machine follows, and the machines'
// own policies (overrides) that replace it. Versions start at 0 (built-in defaults
// never saved) and rise on every save; a save names the version it was edited from
// and is refused when another save came first. Thread-safe through one mutex.
#include "state/fleet_store.hpp"
#include "state/policy_catalogue.hpp"

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

namespace vt::demo {

struct policy_record {
  policy_toggles toggles = built_in_toggles();
  std::int64_t version = 0;
  std::optional<std::chrono::system_clock::time_point> updated;
};

// The answer of every read and write; `vm_id` only for a machine's own policy.
nlohmann::json to_json(const policy_record& record, const std::optional<std::string>& vm_id);

// A save edited from an older version than the one stored.
struct stale_policy {
  std::int64_t current_version;
};

class policy_store {
public:
  explicit policy_store(std::uint64_t seed) : m_seed(seed) {}

  // The seeded state: the global policy at its built-in defaults (version 0), and own
  // policies for some machines, a share of them in maintenance mode.
  void reset(const std::vector<vm_record>& fleet, std::chrono::system_clock::time_point now);

  nlohmann::json global() const;
  nlohmann::json save_global(policy_toggles toggles, std::chrono::system_clock::time_point now);

  // The machine's own policy, else the global one (without a machine id).
  nlohmann::json effective(const std::string& vm_id) const;
  bool effective_switch(const std::string& vm_id, std::string_view key) const;
  // Saves the machine's own policy; `loaded_version` is the version of the record the
  // edit started from (the global one while the machine follows it).
  std::variant<nlohmann::json, stale_policy> save_machine(const std::string& vm_id, policy_toggles toggles,
                                                          std::int64_t loaded_version,
                                                          std::chrono::system_clock::time_point now);

  // The machines of the fleet whose effective policy has maintenance mode on.
  nlohmann::json maintenance(const std::vector<vm_record>& fleet) const;
  // Sets `violationLockoutEnabled` from each machine's effective policy, and lifts
  // `lockoutInEffect` where lockout is off or maintenance mode is on.
  void apply_lockout_switch(nlohmann::json& violations) const;

  void forget(const std::string& vm_id);

private:
  const policy_record& effective_locked(const std::string& vm_id) const;

  mutable std::mutex m_mutex;
  std::uint64_t m_seed;
  policy_record m_global;
  std::unordered_map<std::string, policy_record> m_own;
};
}  // namespace vt::demo
