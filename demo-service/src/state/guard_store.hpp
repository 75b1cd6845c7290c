#pragma once
// What the guards on the machines read and report: the website filters (global and
// each machine's own, versioned), each machine's approved GitHub accounts (versioned),
// the GitHub organisation tokens (kept only as keyed hashes, never answered) and the
// guard status each machine last reported. Thread-safe through one mutex.
#include "state/fleet_store.hpp"

#include <chrono>
#include <cstdint>
#include <expected>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace vt::demo {

struct web_filter {
  std::vector<std::string> blocked_domains, allowed_domains, approved_organizations;
  std::string enforcement_mode = "Audit";
  std::vector<std::string> blocked_applications, lockdown_blocked, lockdown_allowed;
  bool disable_firmware_boot = false;
  std::optional<std::string> token_hash;
  std::optional<std::chrono::system_clock::time_point> token_updated;
  std::int64_t version = 0;
};

// The eight edited fields of a save body, or the 400 message.
std::expected<web_filter, std::string> read_web_filter(const nlohmann::json& body);
nlohmann::json to_json(const web_filter& filter);

// A save edited from an older version than the one stored.
struct stale_guard_version {
  std::int64_t current_version;
};

struct saved_accounts {
  nlohmann::json accounts;  // logins and version
  std::vector<std::string> warnings;
};

// A typed GitHub login reduced to the username (site address, "@" and trailing
// slashes removed, lower-cased), and whether it is a valid one.
std::string normalise_login(std::string_view typed);
bool valid_login(std::string_view login);

class guard_store {
public:
  guard_store(std::uint64_t seed, std::string token_key) : m_seed(seed), m_token_key(std::move(token_key)) {}

  void reset(const std::vector<vm_record>& fleet, std::chrono::system_clock::time_point now);

  nlohmann::json global_filter() const;
  nlohmann::json save_global_filter(web_filter edited);
  nlohmann::json machine_filter(const std::string& vm_id) const;
  std::expected<nlohmann::json, stale_guard_version>
  save_machine_filter(const std::string& vm_id, web_filter edited, std::int64_t loaded_version);
  // nullopt scope = the global filter; an empty token clears it.
  nlohmann::json set_token(const std::optional<std::string>& vm_id, const std::optional<std::string>& token,
                           std::chrono::system_clock::time_point now);
  // Whether the stored token of the scope is this one (tokens are never answered).
  bool token_matches(const std::optional<std::string>& vm_id, std::string_view token) const;

  nlohmann::json accounts(const std::string& vm_id) const;
  // Logins are normalised; invalid ones and repeats are dropped with a warning each.
  std::expected<saved_accounts, stale_guard_version>
  save_accounts(const std::string& vm_id, const std::vector<std::string>& typed, std::int64_t loaded_version);

  nlohmann::json statuses() const;
  std::optional<nlohmann::json> status(const std::string& vm_id) const;
  // Test control: replaces (or with null removes) the status a machine reported.
  void set_status(const std::string& vm_id, const nlohmann::json& status);

  void forget(const std::string& vm_id);

private:
  std::string token_hash(std::string_view token) const;

  mutable std::mutex m_mutex;
  std::uint64_t m_seed;
  std::string m_token_key;
  web_filter m_global;
  std::unordered_map<std::string, web_filter> m_machine;
  std::unordered_map<std::string, std::pair<std::vector<std::string>, std::int64_t>> m_accounts;
  std::unordered_map<std::string, nlohmann::json> m_status;
  std::vector<std::string> m_order;  // status order: the fleet's
};
}  // namespace vt::demo
