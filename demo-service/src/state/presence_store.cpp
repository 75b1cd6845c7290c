#include "state/presence_store.hpp"

#include "state/seeded_random.hpp"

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
  if (vm.status != "Online") return {"Idle", 0};
  // About one connected machine in seven is being watched, by one or two people.
  std::uint64_t h = m_seed;
  for (unsigned char c : vm.id) h = (h ^ c) * 0x100000001b3ull;
  seeded_random rnd{h};
  if (!rnd.chance(14)) return {"Idle", 0};
  return {"LiveMonitoringActive", rnd.chance(30) ? 2 : 1};
}
}  // namespace vt::demo
