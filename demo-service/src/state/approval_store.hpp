#pragma once
// What the agents hold for an administrator's decision: new installs (denied by
// themselves once the approval timeout has passed) and archive uploads (an
// approved one may be sent once within 24 hours), and each machine's installed
// applications. Time comes from an injected clock; every call first lets the
// timeouts that fell due happen (stamped with the time they fell due), so no
// answer shows a request past its time. Thread-safe.
#include "state/audit_store.hpp"
#include "state/fleet_store.hpp"
#include "state/installed_software.hpp"

#include <nlohmann/json.hpp>

#include <chrono>
#include <expected>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace vt::demo {

using approval_clock = std::function<std::chrono::system_clock::time_point()>;

inline constexpr int default_approval_timeout_minutes = 30;
inline constexpr std::chrono::hours approved_transfer_lifetime{24};

enum class install_status { pending, approved, denied, auto_denied };

struct install_request {
  std::string id;
  std::string vm_id;
  std::string process_name;
  std::optional<std::string> publisher, file_path, employee_name, windows_user;
  std::chrono::system_clock::time_point created;
  bool snapshot_taken = false;                // the answer names the screenshot nearest `created`
  std::optional<std::string> screenshot_ref;  // a named screenshot instead
  install_status status = install_status::pending;
  std::optional<std::chrono::system_clock::time_point> decided;
};

enum class transfer_status { pending, approved, denied, expired, used };

struct transfer_request {
  std::string id;
  std::string vm_id;
  transfer_status status = transfer_status::pending;
  std::string file_name;
  std::int64_t size_bytes = 0;
  std::optional<std::string> detected_type, site, employee_name, windows_user;
  std::string sha256;
  std::chrono::system_clock::time_point created;
  bool snapshot_taken = false;
  std::optional<std::string> screenshot_ref;
  std::optional<std::chrono::system_clock::time_point> decided;
};

std::string_view status_text(install_status s);
std::string_view status_text(transfer_status s);
nlohmann::json to_json(const install_request& r);
nlohmann::json to_json(const transfer_request& r);

// Why a decision was refused: 404 for an unknown request, 409 for one that is no
// longer pending, with the service's text.
struct decision_refusal {
  int status;
  std::string message;
};

class approval_store {
public:
  approval_store(
      std::uint64_t seed, audit_store& audit,
      approval_clock clock = [] { return std::chrono::system_clock::now(); });

  // Back to the seed for this fleet: its held installs and files, their software.
  void reset(const std::vector<vm_record>& fleet);
  std::chrono::system_clock::time_point now() const { return m_clock(); }

  int timeout_minutes() const;
  void set_timeout_minutes(int minutes);

  // Denies the installs whose timeout has passed and expires the approved files
  // not sent in time, as of `at`; each auto-denial leaves an audit event.
  struct timer_run {
    std::size_t auto_denied = 0, expired = 0;
  };
  timer_run run_timers(std::chrono::system_clock::time_point at);

  std::vector<install_request> installs(const std::optional<std::string>& vm_id,
                                        std::optional<install_status> status);
  std::vector<transfer_request> transfers(const std::optional<std::string>& vm_id,
                                          std::optional<transfer_status> status);
  std::expected<install_request, decision_refusal> decide_install(const std::string& id, bool approve);
  std::expected<transfer_request, decision_refusal> decide_transfer(const std::string& id, bool approve);
  // The agent sent an approved file: it may not be sent again.
  std::expected<transfer_request, decision_refusal> mark_sent(const std::string& id);

  install_request add_install(install_request r);
  transfer_request add_transfer(transfer_request r);

  // The machine's applications (removed ones too) and its report of today; an
  // unknown machine (registered after the seed) has reported none yet.
  std::vector<installed_app> software(const std::string& vm_id);
  nlohmann::json daily_report(const std::string& vm_id);
  // Replaces the machine's applications with `count` generated ones.
  std::size_t set_software_count(const std::string& vm_id, std::size_t count);

  // A deleted machine's requests and software go with it.
  void forget(const std::string& vm_id);

private:
  void run_timers_locked(std::chrono::system_clock::time_point at, timer_run& run);
  std::vector<installed_app>& software_locked(const std::string& vm_id);

  mutable std::mutex m_mutex;
  std::uint64_t m_seed;
  audit_store& m_audit;
  approval_clock m_clock;
  int m_timeout_minutes = default_approval_timeout_minutes;
  std::vector<install_request> m_installs;
  std::vector<transfer_request> m_transfers;
  std::map<std::string, std::size_t> m_fleet_index;  // seeded machines, for their generated software
  std::map<std::string, std::vector<installed_app>> m_software;
  std::chrono::system_clock::time_point m_seeded_at;
};
}  // namespace vt::demo
