#pragma once
// The fleet of workstations ("VMs" on the wire), generated from a seed.
//
// Thread-safe: every public method takes the store's own mutex. Callers that
// broadcast changes (the hub, the simulation) must do so after the call returns,
// never from inside it. Methods the hub may call: `update_status`, `get`, `ids`,
// `size`, `snapshot`.
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace vt::demo {

struct vm_display {
  std::string id;
  int display_index = 0;
  std::string friendly_name;
  int width = 0;
  int height = 0;
};

struct vm_record {
  std::string id;
  std::string employee_name;
  std::string department;
  std::string name;
  std::string vm_code;
  std::string tailscale_address;
  std::string operating_system;
  std::string agent_version;
  std::string status;  // Online, Connecting, Reconnecting, AgentStopped, UpdateRequired, Error, Offline, ...
  std::optional<std::string> capture_state;
  std::optional<std::string> capture_detail;
  std::optional<double> cpu_percent;
  std::optional<double> memory_percent;
  std::optional<std::chrono::system_clock::time_point> last_seen;
  std::optional<std::vector<vm_display>> displays;
  std::string enrollment_state;
  std::optional<std::string> source_resolution;
  std::optional<std::string> organization_id;
  std::optional<std::string> employee_account_id;  // the employee account bound to this machine
};

nlohmann::json to_json(const vm_record& vm);
// The Windows account the machine's employee signs in with, e.g. "CONTOSO\\Zoë".
std::string windows_account(const vm_record& vm);
std::string format_utc(std::chrono::system_clock::time_point t);

// Deterministic fleet: same seed, size and `now` give the same records.
std::vector<vm_record> generate_fleet(std::uint64_t seed, std::size_t size,
                                      std::chrono::system_clock::time_point now);

struct vm_page {
  std::vector<vm_record> items;
  std::size_t total_count = 0;
  int page = 1;
  int page_size = 200;
};

class fleet_store {
public:
  fleet_store(std::uint64_t seed, std::size_t size);

  // Regenerates the seeded fleet (test-control reset).
  void reset(std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

  // page from 1; page_size already validated by the caller (1..max).
  vm_page page(int page, int page_size) const;
  // The same page as the JSON text of its items array, from per-record text kept
  // up to date on every change (serialising 200 records per call is the cost).
  struct json_page {
    std::string items;  // "[{...},{...}]"
    std::size_t count = 0;
    std::size_t total_count = 0;
  };
  json_page page_json(int page, int page_size) const;
  std::optional<vm_record> get(const std::string& id) const;
  std::vector<std::string> ids() const;
  std::vector<vm_record> snapshot() const;
  std::size_t size() const;

  // Changes one machine's connection state (and last-seen time when given) and
  // returns the updated record, or nullopt for an unknown id.
  std::optional<vm_record> update_status(const std::string& id, const std::string& status,
                                         std::optional<std::chrono::system_clock::time_point> last_seen);

  // Registration: appends the machine with the next free machine code (department
  // initials and a number), unless a machine of the same name exists (names compare
  // without regard to ASCII case). Returns the stored record, or nullopt on a clash.
  std::optional<vm_record> add_if_name_free(vm_record vm);
  // Permanent deletion; false for an unknown id.
  bool remove(const std::string& id);
  // Binds or unbinds an employee account (and, when given, names the machine's employee
  // after it); the updated record, or nullopt for an unknown id.
  std::optional<vm_record> set_employee_account(const std::string& id, std::optional<std::string> account_id,
                                                std::optional<std::string> employee_name = std::nullopt);
  // Binds the account only when the machine has none yet: the bound record, else nullopt
  // (unknown id or already bound).
  std::optional<vm_record> bind_employee_if_free(const std::string& id, const std::string& account_id);
  // The machine whose code is `code` (ASCII case ignored).
  std::optional<vm_record> find_by_code(const std::string& code) const;
  // The machine an employee account is bound to.
  std::optional<vm_record> find_by_employee_account(const std::string& account_id) const;
  // The machine at a position of the list (the settings file binds accounts by position).
  std::optional<vm_record> at(std::size_t index) const;

  std::uint64_t seed() const { return m_seed; }

private:
  mutable std::mutex m_mutex;
  std::uint64_t m_seed;
  std::size_t m_size;
  std::vector<vm_record> m_vms;
  std::vector<std::string> m_json;  // to_json(m_vms[i]).dump()
  std::size_t m_next_number = 0;    // numbers machine codes; never reused after a deletion
};
}  // namespace vt::demo
