#pragma once
// What deleting a machine takes with it. Every store that keeps something per
// machine registers how to forget one; deleting the machine runs them all.
#include <functional>
#include <string>
#include <vector>

namespace vt::demo {

class machine_cascade {
public:
  using forget_hook = std::function<void(const std::string& vm_id)>;

  // Register before the listener starts: hooks are read without a lock.
  void on_forget(forget_hook hook) { m_hooks.push_back(std::move(hook)); }
  void forget(const std::string& vm_id) const {
    for (const auto& hook : m_hooks) hook(vm_id);
  }

private:
  std::vector<forget_hook> m_hooks;
};
}  // namespace vt::demo
