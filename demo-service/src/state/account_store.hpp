#pragma once
// Administrators and employee accounts, seeded from the settings file.
// Passwords are PBKDF2-hashed when the store is built; the clear text is not kept.
// Thread-safe through one mutex; the hub may call `find_admin` to check a subject.
#include "config/settings.hpp"

#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vt::demo {

struct administrator {
  std::string id;
  std::string display_name;
  std::string email;
  std::string role;
  std::string status;
  std::optional<std::string> organization_id;
  std::optional<std::string> last_login_utc;
  std::optional<std::string> avatar_url;
  std::string created_utc;
  bool can_export_logs = false;
  std::string password_hash;
  std::optional<std::string> totp_key;         // raw key bytes
  std::map<std::string, bool> recovery_codes;  // SHA-256 of the code → used
  std::optional<std::int64_t> last_totp_step;
  std::vector<std::pair<std::string, std::string>> tab_permissions;  // in stored order
  std::vector<std::string> capabilities;
};

struct employee_account {
  std::string id;
  std::string email;
  std::string display_name;
  std::string job_title;
  std::string status;
  bool must_change_password = false;
  std::optional<std::string> phone;
  std::optional<std::string> avatar_url;
  std::string password_hash;
  int vm_index = 0;
  std::optional<std::string> last_login_utc;
  std::optional<std::string> audio_consent_utc;
  std::optional<std::string> remote_control_consent_utc;
  std::optional<std::string> microphone_consent_utc;
};

nlohmann::json to_json(const administrator& a);
nlohmann::json employee_profile_json(const employee_account& e);

enum class second_factor { accepted, rejected, replayed };

class account_store {
public:
  explicit account_store(const service_settings& settings);
  void reset();  // back to the seeded accounts

  std::optional<administrator> find_admin(const std::string& id) const;
  std::optional<administrator> find_admin_by_email(const std::string& email) const;  // case-insensitive
  bool check_admin_password(const std::string& id, const std::string& password) const;
  // A time-based code (each time step once) or an unused recovery code (then spent).
  second_factor use_second_factor(const std::string& id, const std::string& code, std::int64_t unix_now);
  void record_admin_login(const std::string& id, const std::string& when_utc);

  std::map<std::string, std::string> tab_map(const std::string& id) const;
  std::optional<std::vector<std::pair<std::string, std::string>>>
  tab_permissions(const std::string& id) const;
  bool set_tab_permission(const std::string& id, const std::string& tab, const std::string& level);
  // Super administrators hold every capability by their role.
  std::optional<std::vector<std::string>> capabilities(const std::string& id) const;
  std::optional<std::vector<std::string>> set_capabilities(const std::string& id,
                                                           std::vector<std::string> caps);

  std::optional<employee_account> find_employee(const std::string& id) const;
  std::optional<employee_account> find_employee_by_email(const std::string& email) const;
  bool check_employee_password(const std::string& id, const std::string& password) const;
  void record_employee_login(const std::string& id, const std::string& when_utc);
  // A new account, unless an account holds the address (a rejected registration gives
  // way to a new one). The stored account, or nullopt when the address is taken.
  std::optional<employee_account> add_employee(employee_account account);
  // Changes one account under the lock; the changed account, or nullopt for an unknown id.
  std::optional<employee_account> update_employee(const std::string& id,
                                                  const std::function<void(employee_account&)>& change);
  std::vector<employee_account> employees() const;

private:
  mutable std::mutex m_mutex;
  std::vector<administrator> m_seed_admins, m_admins;
  std::vector<employee_account> m_seed_employees, m_employees;
};

}  // namespace vt::demo
