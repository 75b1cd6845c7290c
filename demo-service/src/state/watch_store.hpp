#pragma once
// The estate-wide lists the console shell polls: security violations and the
// security posture. Generated from the seed and the fleet.
#include "state/fleet_store.hpp"

#include <nlohmann/json.hpp>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace vt::demo {

class watch_store {
public:
  watch_store(std::uint64_t seed) : m_seed(seed) {}
  void reset(const std::vector<vm_record>& fleet, std::chrono::system_clock::time_point now);

  // `cleared`: nullopt = all, false = outstanding only, true = cleared only.
  nlohmann::json violations(std::optional<bool> cleared, const std::optional<std::string>& vm_id) const;
  nlohmann::json posture(std::chrono::system_clock::time_point now) const;
  bool varneldns_enabled() const { return true; }

  // A deleted machine's violations go with it.
  void forget(const std::string& vm_id);

private:
  mutable std::mutex m_mutex;
  std::uint64_t m_seed;
  nlohmann::json m_violations = nlohmann::json::array();
};
}  // namespace vt::demo
