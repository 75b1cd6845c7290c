#pragma once
// Who is watching a machine live: the administrators with a live viewing session of
// it. Test control can set any machine's state, which wins until reset.
#include "state/fleet_store.hpp"
#include "state/viewing_store.hpp"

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
  explicit presence_store(const viewing_store& viewing) : m_viewing(viewing) {}
  void reset();

  // Set by test control: wins over the sessions until reset.
  void set(const std::string& vm_id, vm_presence p);
  void forget(const std::string& vm_id);
  vm_presence of(const vm_record& vm) const;

private:
  mutable std::mutex m_mutex;
  const viewing_store& m_viewing;
  std::unordered_map<std::string, vm_presence> m_set;
};
}  // namespace vt::demo
