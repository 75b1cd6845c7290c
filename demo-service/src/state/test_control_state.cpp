/*
 * Holds per-path injected faults, added latency and call counts, plus a switch for refusing
 * refresh. on_call is the per-request step: it counts the call, reports the delay and uses up one
 * faulted answer.
 */
#include "state/test_control_state.hpp"

namespace vt::demo {

void test_control_state::reset() {
  std::lock_guard lock{m_mutex};
  m_faults.clear();
  m_latency.clear();
  m_calls.clear();
  // Reset also turns refusing refresh off.
  m_refuse_refresh = false;
}

void test_control_state::set_fault(const std::string& path, injected_fault fault) {
  std::lock_guard lock{m_mutex};
  // A fault with no remaining calls clears the path's fault instead of being stored.
  if (fault.remaining <= 0)
    m_faults.erase(path);
  else
    m_faults[path] = std::move(fault);
}

void test_control_state::set_latency(const std::string& path, std::chrono::milliseconds delay) {
  std::lock_guard lock{m_mutex};
  // A zero or negative delay removes the path's latency.
  if (delay.count() <= 0)
    m_latency.erase(path);
  else
    m_latency[path] = delay;
}

void test_control_state::set_refuse_refresh(bool on) {
  std::lock_guard lock{m_mutex};
  m_refuse_refresh = on;
}

bool test_control_state::refuse_refresh() const {
  std::lock_guard lock{m_mutex};
  return m_refuse_refresh;
}

// Every call is counted, faulted or not. Latency stays until it is changed; a fault with remaining
// 2 answers two calls and is then removed.
fault_decision test_control_state::on_call(const std::string& path) {
  std::lock_guard lock{m_mutex};
  fault_decision out;
  ++m_calls[path];
  if (auto it = m_latency.find(path); it != m_latency.end()) out.delay = it->second;
  if (auto it = m_faults.find(path); it != m_faults.end()) {
    out.fault = it->second;
    if (--it->second.remaining <= 0) m_faults.erase(it);
  }
  return out;
}

int test_control_state::call_count(const std::string& path) const {
  std::lock_guard lock{m_mutex};
  auto it = m_calls.find(path);
  return it == m_calls.end() ? 0 : it->second;
}

std::map<std::string, int> test_control_state::call_counts() const {
  std::lock_guard lock{m_mutex};
  return m_calls;
}

// Only the counts are cleared; faults, latency and the refresh switch stay.
void test_control_state::clear_log() {
  std::lock_guard lock{m_mutex};
  m_calls.clear();
}
}  // namespace vt::demo
