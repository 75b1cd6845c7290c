#pragma once
// Generated end-of-day reports, one per machine and day; regenerating replaces
// it. Thread-safe.
#include <nlohmann/json.hpp>

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace vt::demo {

class report_store {
public:
  std::optional<nlohmann::json> find(const std::string& vm_id, const std::string& date) const;
  void put(const std::string& vm_id, const std::string& date, nlohmann::json report);
  void forget(const std::string& vm_id);
  void clear();

private:
  mutable std::mutex m_mutex;
  std::map<std::pair<std::string, std::string>, nlohmann::json> m_reports;  // by machine and YYYY-MM-DD
};
}  // namespace vt::demo
