#pragma once
// The audit trail: a seeded week of events per machine and per administrator, and
// the events the calls of this service append. Events outlive the machines they
// name (a deleted machine keeps its history). Thread-safe through one mutex.
#include "state/fleet_store.hpp"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace vt::demo {

struct audit_event {
  std::string id;
  std::chrono::system_clock::time_point when;
  std::string event_type;
  std::optional<std::string> actor_id;
  std::optional<std::string> vm_id;
  std::optional<std::string> source_address;
  std::string result;  // Success, Denied, Failed, Abandoned
  std::optional<std::string> metadata;
};

nlohmann::json to_json(const audit_event& e);

struct audit_filter {
  std::optional<std::string> vm_id;
  std::optional<std::string> actor_id;
  std::optional<std::string> event_type;
  std::optional<std::chrono::system_clock::time_point> from;  // inclusive
  std::optional<std::chrono::system_clock::time_point> to;    // inclusive
  std::optional<std::string> search;  // lower-cased; matched in type, result, address, metadata
  int page = 1;
  int page_size = 25;
};

struct audit_page {
  std::vector<audit_event> items;  // newest first
  std::size_t total_count = 0;
};

class audit_store {
public:
  explicit audit_store(std::uint64_t seed) : m_seed(seed) {}

  // Back to the seeded history of this fleet and these administrators, ending at `now`.
  void reset(const std::vector<vm_record>& fleet, const std::vector<std::string>& admin_ids,
             std::chrono::system_clock::time_point now);

  // Records an event; its id and (when unset) time are filled in. Returns the stored event.
  audit_event append(audit_event e);
  audit_page query(const audit_filter& f) const;
  std::size_t size() const;

private:
  mutable std::mutex m_mutex;
  std::uint64_t m_seed;
  std::uint64_t m_next = 1;
  std::vector<audit_event> m_events;     // oldest first
  std::vector<std::string> m_haystacks;  // lower-cased search text of each event, same order
};
}  // namespace vt::demo
