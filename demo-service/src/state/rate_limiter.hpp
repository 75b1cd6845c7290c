#pragma once
// Failed sign-ins per key (the caller's address) within a rolling window.
#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <string>

namespace vt::demo {
class rate_limiter {
public:
  using clock = std::chrono::system_clock;
  rate_limiter(int max_failures, std::chrono::seconds window) : m_max(max_failures), m_window(window) {}

  // True when the key already has max failures inside the window ending now.
  bool blocked(const std::string& key, clock::time_point now);
  void record_failure(const std::string& key, clock::time_point now);
  // A successful sign-in from the key forgets its failures.
  void clear(const std::string& key);
  void reset();

private:
  void prune(std::deque<clock::time_point>& q, clock::time_point now) const;
  std::mutex m_mutex;
  int m_max;
  std::chrono::seconds m_window;
  std::map<std::string, std::deque<clock::time_point>> m_failures;
};
}  // namespace vt::demo
