#pragma once
// The security violations the agents report: seeded from the fleet, raised by test
// control, cleared, and released by their auto-release timers on the store's clock.
#include "state/fleet_store.hpp"

#include <nlohmann/json.hpp>

#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vt::demo {

class violation_store {
public:
  violation_store(std::uint64_t seed) : m_seed(seed) {}
  void reset(const std::vector<vm_record>& fleet, std::chrono::system_clock::time_point now);

  // `cleared`: nullopt = all, false = outstanding only, true = cleared only.
  nlohmann::json violations(std::optional<bool> cleared, const std::optional<std::string>& vm_id) const;

  // What a lock-changing call found: the violation after it, or why it was refused
  // (404 unknown id, 409 not locked or already timed).
  struct change {
    int status = 200;
    std::string message;
    nlohmann::json violation;
  };
  // Marks a violation cleared, lifting its lock.
  change clear(const std::string& id, std::chrono::system_clock::time_point now);
  // Schedules the one auto-release of a locked violation.
  change set_lock_timer(const std::string& id, int minutes, std::chrono::system_clock::time_point now);
  // What an agent would report; `lock` holds the machine until released.
  nlohmann::json raise(const nlohmann::json& violation);
  // Releases every lock whose auto-release time has come.
  int release_due(std::chrono::system_clock::time_point now);
  // The store's clock runs ahead of the wall clock by what test control advanced it.
  std::chrono::system_clock::time_point now() const;
  void advance(std::chrono::minutes by);

  // The seeded locks carry the machine's screenshot nearest their detection, which
  // the media archive can name only once it is seeded: filled in when first asked.
  using screenshot_finder = std::function<std::optional<std::string>(const std::string& vm_id,
                                                                     std::chrono::system_clock::time_point)>;
  void attach_seeded_screenshots(const screenshot_finder& nearest);

  // A deleted machine's violations go with it.
  void forget(const std::string& vm_id);

private:
  mutable std::mutex m_mutex;
  std::uint64_t m_seed;
  nlohmann::json m_violations = nlohmann::json::array();
  std::chrono::minutes m_ahead{0};
  std::set<std::string> m_screenshot_wanted;  // ids of seeded locks still without one
  int release_due_locked(std::chrono::system_clock::time_point now);
};
}  // namespace vt::demo
