/*
 * Keeps reports in a map keyed by machine id and date, so putting the same day again overwrites
 * the old report.
 */
#include "state/report_store.hpp"

namespace vt::demo {

std::optional<nlohmann::json> report_store::find(const std::string& vm_id, const std::string& date) const {
  std::lock_guard lock{m_mutex};
  auto it = m_reports.find({vm_id, date});
  if (it == m_reports.end()) return std::nullopt;
  // A copy is returned, so the caller's JSON stays intact after a later put or clear.
  return it->second;
}

void report_store::put(const std::string& vm_id, const std::string& date, nlohmann::json report) {
  std::lock_guard lock{m_mutex};
  m_reports[{vm_id, date}] = std::move(report);
}

void report_store::forget(const std::string& vm_id) {
  std::lock_guard lock{m_mutex};
  // Drops every date of the machine by scanning the whole map.
  std::erase_if(m_reports, [&](const auto& e) { return e.first.first == vm_id; });
}

void report_store::clear() {
  std::lock_guard lock{m_mutex};
  m_reports.clear();
}
}  // namespace vt::demo
