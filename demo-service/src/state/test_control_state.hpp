#pragma once
// Faults and observations the test-control API sets up; consulted by the dispatcher
// for every call when the service runs with --test-control.
#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace vt::demo {

struct injected_fault {
  int remaining = 0;  // calls still to answer this way
  int status = 500;
  std::optional<std::string> body;  // JSON text; a default error body when absent
  bool truncate = false;            // send the real answer cut short, then close
};

struct fault_decision {
  std::optional<injected_fault> fault;
  std::chrono::milliseconds delay{0};
};

class test_control_state {
public:
  void reset();

  void set_fault(const std::string& path, injected_fault fault);
  void set_latency(const std::string& path, std::chrono::milliseconds delay);
  void set_refuse_refresh(bool on);
  bool refuse_refresh() const;

  // Counts the call and consumes one injected fault for the path, if any.
  fault_decision on_call(const std::string& path);
  int call_count(const std::string& path) const;
  std::map<std::string, int> call_counts() const;
  void clear_log();

private:
  mutable std::mutex m_mutex;
  std::map<std::string, injected_fault> m_faults;
  std::map<std::string, std::chrono::milliseconds> m_latency;
  std::map<std::string, int> m_calls;
  bool m_refuse_refresh = false;
};
}  // namespace vt::demo
