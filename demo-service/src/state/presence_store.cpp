/*
 * Answers a machine's live-monitoring presence: a state set by test control wins, otherwise the
 * viewing store's viewer count decides.
 */
#include "state/presence_store.hpp"

namespace vt::demo {

void presence_store::reset() {
  std::lock_guard lock{m_mutex};
  m_set.clear();
}

void presence_store::set(const std::string& vm_id, vm_presence p) {
  std::lock_guard lock{m_mutex};
  m_set[vm_id] = std::move(p);
}

void presence_store::forget(const std::string& vm_id) {
  std::lock_guard lock{m_mutex};
  m_set.erase(vm_id);
}

vm_presence presence_store::of(const vm_record& vm) const {
  {
    std::lock_guard lock{m_mutex};
    if (auto it = m_set.find(vm.id); it != m_set.end()) return it->second;
  }
  // The presence lock is released by now, so it is never held together with the viewing store's
  // lock.
  int viewers = m_viewing.viewers_of(vm.id);
  // Zero viewers reads as Idle; two viewers give LiveMonitoringActive with a count of 2.
  if (viewers == 0) return {"Idle", 0};
  return {"LiveMonitoringActive", viewers};
}
}  // namespace vt::demo
