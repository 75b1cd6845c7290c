#pragma once
// Who is watching a machine live. Until live views exist in the stand-in, a few
// connected machines are seeded as watched; test control can set any machine's state.
#include "state/fleet_store.hpp"

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace vt::demo {

struct vm_presence {
  std::string notification_state;  // LiveMonitoringActive or Idle
  int active_viewer_count = 0;
};

class presence_store {
public:
  explicit presence_store(std::uint64_t seed) : m_seed(seed) {}
  void reset();

  // Set by test control: wins over the seeded state until reset.
  void set(const std::string& vm_id, vm_presence p);
  void forget(const std::string& vm_id);
  vm_presence of(const vm_record& vm) const;

private:
  mutable std::mutex m_mutex;
  std::uint64_t m_seed;
  std::unordered_map<std::string, vm_presence> m_set;
};
}  // namespace vt::demo
