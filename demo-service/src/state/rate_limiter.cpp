/*
 * Keeps, per key, a queue of recent failure times. Both blocked and record_failure first drop the
 * entries that have left the window.
 */
#include "state/rate_limiter.hpp"

namespace vt::demo {

// Entries at or before now minus the window are dropped: with a 60-second window, a failure at t=0
// stops counting at t=60 s exactly.
void rate_limiter::prune(std::deque<clock::time_point>& q, clock::time_point now) const {
  while (!q.empty() && q.front() <= now - m_window) q.pop_front();
}

bool rate_limiter::blocked(const std::string& key, clock::time_point now) {
  std::lock_guard lock{m_mutex};
  auto it = m_failures.find(key);
  if (it == m_failures.end()) return false;
  prune(it->second, now);
  // A key whose failures have all aged out is erased, so idle keys do not pile up.
  if (it->second.empty()) {
    m_failures.erase(it);
    return false;
  }
  // With max 5, five failures inside the window block the sixth attempt.
  return static_cast<int>(it->second.size()) >= m_max;
}

void rate_limiter::record_failure(const std::string& key, clock::time_point now) {
  std::lock_guard lock{m_mutex};
  auto& q = m_failures[key];
  prune(q, now);
  q.push_back(now);
  // Bound memory per key: only the newest max entries decide.
  while (static_cast<int>(q.size()) > m_max) q.pop_front();
}

void rate_limiter::clear(const std::string& key) {
  std::lock_guard lock{m_mutex};
  m_failures.erase(key);
}

void rate_limiter::reset() {
  std::lock_guard lock{m_mutex};
  m_failures.clear();
}
}  // namespace vt::demo
