/*
 * Keeps the global monitoring policy and per-machine overrides behind one mutex. It answers reads,
 * versioned saves and fleet-wide queries from whichever record applies to a machine.
 * effective_locked picks a machine's own record or the global one, and is called only by methods
 * already holding the lock.
 */
#include "state/policy_store.hpp"

#include "state/seeded_random.hpp"

namespace vt::demo {
using json = nlohmann::json;
using namespace std::chrono;

// A null virtualMachineId marks the global record.
json to_json(const policy_record& record, const std::optional<std::string>& vm_id) {
  return {{"toggles", to_json(record.toggles)},
          {"version", record.version},
          {"updatedUtc", record.updated ? json(format_utc(*record.updated)) : json(nullptr)},
          {"virtualMachineId", vm_id ? json(*vm_id) : json(nullptr)}};
}

void policy_store::reset(const std::vector<vm_record>& fleet, system_clock::time_point now) {
  // The XOR constant keeps this stream apart from other streams drawn from the same seed.
  seeded_random rnd{m_seed ^ 0x504f4c4943590000ull};
  std::unordered_map<std::string, policy_record> own;
  for (std::size_t i = 0; i < fleet.size(); ++i) {
    // Every tenth machine from the sixth is under maintenance; a few others have
    // their own policy with one of the sensitive channels opened.
    const bool maintenance = i % 10 == 5;
    // Positions 5, 15, 25, … get maintenance mode. Positions 3, 10, 17, 24, … get one sensitive
    // switch: audio at even positions (10) and remote control at odd ones (3, 17). Position 45
    // gets both.
    if (!maintenance && i % 7 != 3) continue;
    policy_record record;
    record.version = rnd.range(1, 4);
    record.updated = now - minutes(rnd.range(60, 60 * 24 * 20));
    if (maintenance) record.toggles["maintenanceMode"] = true;
    if (i % 7 == 3) record.toggles[i % 2 == 0 ? "audio" : "remoteControl"] = true;
    own.emplace(fleet[i].id, std::move(record));
  }
  // The new map is built before locking and swapped in whole, so readers never see half a reset.
  std::lock_guard lock{m_mutex};
  m_global = policy_record{};
  m_own = std::move(own);
}

json policy_store::global() const {
  std::lock_guard lock{m_mutex};
  return to_json(m_global, std::nullopt);
}

json policy_store::save_global(policy_toggles toggles, system_clock::time_point now) {
  std::lock_guard lock{m_mutex};
  m_global.toggles = std::move(toggles);
  // The global save has no version check; every call raises the version by one.
  m_global.version += 1;
  m_global.updated = now;
  return to_json(m_global, std::nullopt);
}

// Returns a reference into the store's records, so callers must hold m_mutex while they use it.
const policy_record& policy_store::effective_locked(const std::string& vm_id) const {
  auto it = m_own.find(vm_id);
  return it == m_own.end() ? m_global : it->second;
}

json policy_store::effective(const std::string& vm_id) const {
  std::lock_guard lock{m_mutex};
  auto it = m_own.find(vm_id);
  if (it == m_own.end()) return to_json(m_global, std::nullopt);
  return to_json(it->second, vm_id);
}

bool policy_store::effective_switch(const std::string& vm_id, std::string_view key) const {
  std::lock_guard lock{m_mutex};
  const auto& toggles = effective_locked(vm_id).toggles;
  auto it = toggles.find(key);
  // An unknown key reads as off.
  return it != toggles.end() && it->second;
}

std::variant<json, stale_policy> policy_store::save_machine(const std::string& vm_id, policy_toggles toggles,
                                                            std::int64_t loaded_version,
                                                            system_clock::time_point now) {
  std::lock_guard lock{m_mutex};
  auto it = m_own.find(vm_id);
  // A machine that follows the global policy was edited from the global record.
  const auto current = it == m_own.end() ? m_global.version : it->second.version;
  // Example: a machine following global version 3 is saved with loaded_version 3 and gets its own
  // record at version 4. A second save that still names 3 is refused with current version 4.
  if (loaded_version != current) return stale_policy{current};
  // Creates the override on the first save.
  auto& record = m_own[vm_id];
  record.toggles = std::move(toggles);
  record.version = current + 1;
  record.updated = now;
  return to_json(record, vm_id);
}

json policy_store::maintenance(const std::vector<vm_record>& fleet) const {
  std::lock_guard lock{m_mutex};
  json out = json::array();
  for (const auto& vm : fleet)
    if (effective_locked(vm.id).toggles.at("maintenanceMode"))
      out.push_back({{"virtualMachineId", vm.id}, {"employeeName", vm.employee_name}});
  return out;
}

void policy_store::apply_lockout_switch(json& violations) const {
  std::lock_guard lock{m_mutex};
  for (auto& v : violations) {
    // An entry without a machine id looks up "", which falls back to the global policy.
    const auto& toggles = effective_locked(v.value("virtualMachineId", "")).toggles;
    const bool enabled = toggles.at("violationLockout");
    v["violationLockoutEnabled"] = enabled;
    // lockoutInEffect is only ever cleared here, never set to true.
    if (!enabled || toggles.at("maintenanceMode")) v["lockoutInEffect"] = false;
  }
}

void policy_store::forget(const std::string& vm_id) {
  std::lock_guard lock{m_mutex};
  m_own.erase(vm_id);
}
}  // namespace vt::demo
