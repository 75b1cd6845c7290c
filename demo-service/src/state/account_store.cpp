/*
 * Keeps administrator and employee accounts in memory behind one mutex. The constructor checks the
 * settings, hashes every password and stores the results as seed lists. reset copies the seeds
 * into the live lists, so runtime changes last only until the next reset. Lookups return copies,
 * so callers never hold references into the lists past the lock. The second-factor check updates
 * the live entry in place to record spent time steps and recovery codes.
 */
#include "state/account_store.hpp"
#include "state/lower_ascii.hpp"

#include "auth/crypto.hpp"
#include "auth/password_hash.hpp"
#include "auth/totp.hpp"
#include "state/permissions.hpp"

#include <algorithm>
#include <stdexcept>

namespace vt::demo {
using json = nlohmann::json;

namespace {
// Drops spaces and hyphens and upper-cases ASCII letters, so "ab12-cd34" and "AB12 CD34" both
// become "AB12CD34". Recovery codes are hashed in this form at seeding and at use, so either
// spelling matches.
std::string normalise_code(std::string_view code) {
  std::string out;
  for (char c : code)
    if (c != ' ' && c != '-') out.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
  return out;
}
}  // namespace

// The hash, key and recovery codes are not written out; twoFactorEnabled only reports whether a
// key is set. Empty optionals become JSON null.
json to_json(const administrator& a) {
  auto opt = [](const std::optional<std::string>& v) { return v ? json(*v) : json(nullptr); };
  return {{"id", a.id},
          {"displayName", a.display_name},
          {"email", a.email},
          {"role", a.role},
          {"status", a.status},
          {"organizationId", opt(a.organization_id)},
          {"lastLoginUtc", opt(a.last_login_utc)},
          {"avatarUrl", opt(a.avatar_url)},
          {"createdUtc", a.created_utc},
          {"canExportLogs", a.can_export_logs},
          {"twoFactorEnabled", a.totp_key.has_value()}};
}

// The password hash and vm_index are left out; each consent time is null when unset.
json employee_profile_json(const employee_account& e) {
  auto opt = [](const std::optional<std::string>& v) { return v ? json(*v) : json(nullptr); };
  return {{"id", e.id},
          {"displayName", e.display_name},
          {"email", e.email},
          {"jobTitle", e.job_title},
          {"phone", opt(e.phone)},
          {"avatarUrl", opt(e.avatar_url)},
          {"status", e.status},
          {"mustChangePassword", e.must_change_password},
          {"lastLoginUtc", opt(e.last_login_utc)},
          {"audioConsentGrantedUtc", opt(e.audio_consent_utc)},
          {"remoteControlConsentGrantedUtc", opt(e.remote_control_consent_utc)},
          {"microphoneConsentGrantedUtc", opt(e.microphone_consent_utc)}};
}

// An unknown role, a malformed TOTP secret, or an unknown tab, access level or capability throws
// invalid_argument, so a bad settings file stops construction instead of seeding a partial list.
account_store::account_store(const service_settings& s) {
  for (const auto& a : s.administrators) {
    if (!is_admin_role(a.role))
      throw std::invalid_argument("administrator " + a.email + " has an unknown role " + a.role);
    administrator adm;
    adm.id = a.id;
    adm.display_name = a.display_name;
    adm.email = a.email;
    adm.role = a.role;
    adm.status = a.status;
    adm.organization_id = a.organization_id;
    adm.created_utc = a.created_utc;
    // Super administrators can always export logs, whatever the settings say.
    adm.can_export_logs = a.can_export_logs || a.role == "SuperAdministrator";
    adm.password_hash = hash_password(a.password, s.pbkdf2_iterations);
    if (a.totp_secret) {
      // An empty decoded key is refused, as is one that cannot be decoded.
      auto key = base32_decode(*a.totp_secret);
      if (!key || key->empty())
        throw std::invalid_argument("administrator " + a.email + " has a malformed totpSecret");
      adm.totp_key = std::string(key->begin(), key->end());
    }
    // Only hashes of the normalised codes are kept, each marked unused.
    for (const auto& rc : a.recovery_codes) adm.recovery_codes[sha256_hex(normalise_code(rc))] = false;
    for (const auto& [tab, level] : a.tab_permissions) {
      if (!is_tab_key(tab) || !is_access_level(level))
        throw std::invalid_argument("administrator " + a.email + " has an unknown tab permission " + tab);
      adm.tab_permissions.emplace_back(tab, level);
    }
    for (const auto& c : a.capabilities) {
      if (!is_capability(c))
        throw std::invalid_argument("administrator " + a.email + " has an unknown capability " + c);
      adm.capabilities.push_back(c);
    }
    m_seed_admins.push_back(std::move(adm));
  }
  for (const auto& e : s.employees) {
    // This positional initialisation follows the field order of employee_account: avatar_url and
    // last_login_utc start empty, and the one consents_granted_utc fills all three consent times.
    // A change to the struct's field order must be mirrored here.
    employee_account acc{e.id,
                         e.email,
                         e.display_name,
                         e.job_title,
                         e.status,
                         e.must_change_password,
                         e.phone,
                         std::nullopt,
                         hash_password(e.password, s.pbkdf2_iterations),
                         e.vm_index,
                         std::nullopt,
                         e.consents_granted_utc,
                         e.consents_granted_utc,
                         e.consents_granted_utc};
    m_seed_employees.push_back(std::move(acc));
  }
  // The live lists are filled only through reset, so startup and later resets give the same state.
  reset();
}

// Drops every runtime change: logins, spent codes, permission edits and added employees.
void account_store::reset() {
  std::lock_guard lock{m_mutex};
  m_admins = m_seed_admins;
  m_employees = m_seed_employees;
}

// A copy of the first entry that matches, read under the caller's lock.
template <class Entry, class Pred>
std::optional<Entry> first_match(const std::vector<Entry>& list, Pred pred) {
  auto it = std::ranges::find_if(list, pred);
  return it == list.end() ? std::nullopt : std::optional<Entry>{*it};
}

// Declares `it` in the caller's scope and ends in an open if, so the statement written after the
// macro runs only when nothing matches. Each use must sit inside a locked scope and be followed by
// its miss action.
#define VT_FIND(vec, pred)                                                                                   \
  auto it = std::ranges::find_if(vec, pred);                                                                 \
  if (it == vec.end())

std::optional<administrator> account_store::find_admin(const std::string& id) const {
  std::lock_guard lock{m_mutex};
  return first_match(m_admins, [&](const administrator& a) { return a.id == id; });
}

std::optional<administrator> account_store::find_admin_by_email(const std::string& email) const {
  std::lock_guard lock{m_mutex};
  auto wanted = lower_ascii(email);
  return first_match(m_admins, [&](const administrator& a) { return lower_ascii(a.email) == wanted; });
}

bool account_store::check_admin_password(const std::string& id, const std::string& password) const {
  std::string hash;
  {
    std::lock_guard lock{m_mutex};
    VT_FIND(m_admins, [&](const administrator& a) { return a.id == id; }) return false;
    hash = it->password_hash;
  }
  return verify_password(password, hash);  // slow: outside the lock
}

second_factor account_store::use_second_factor(const std::string& id, const std::string& code,
                                               std::int64_t now) {
  std::lock_guard lock{m_mutex};
  VT_FIND(m_admins, [&](const administrator& a) { return a.id == id; }) return second_factor::rejected;
  auto normal = normalise_code(code);
  if (it->totp_key) {
    // A matching code yields its time step. A step at or before the last accepted one counts as a
    // replay, so each step works once.
    if (auto step = totp_match(*it->totp_key, normal, now)) {
      if (it->last_totp_step && *step <= *it->last_totp_step) return second_factor::replayed;
      it->last_totp_step = *step;
      return second_factor::accepted;
    }
  }
  // Without a key, or when the code is not a matching time code, it is tried as a recovery code,
  // which works once and is then marked used.
  auto rc = it->recovery_codes.find(sha256_hex(normal));
  if (rc == it->recovery_codes.end()) return second_factor::rejected;
  if (rc->second) return second_factor::replayed;
  rc->second = true;
  return second_factor::accepted;
}

void account_store::record_admin_login(const std::string& id, const std::string& when) {
  std::lock_guard lock{m_mutex};
  VT_FIND(m_admins, [&](const administrator& a) { return a.id == id; }) return;
  it->last_login_utc = when;
}

std::map<std::string, std::string> account_store::tab_map(const std::string& id) const {
  std::lock_guard lock{m_mutex};
  std::map<std::string, std::string> out;
  VT_FIND(m_admins, [&](const administrator& a) { return a.id == id; }) return out;
  // If the list held a tab twice, the later level wins in the map.
  for (const auto& [t, l] : it->tab_permissions) out[t] = l;
  return out;
}

std::optional<std::vector<std::pair<std::string, std::string>>>
account_store::tab_permissions(const std::string& id) const {
  std::lock_guard lock{m_mutex};
  VT_FIND(m_admins, [&](const administrator& a) { return a.id == id; }) return std::nullopt;
  return it->tab_permissions;
}

// An existing tab is updated in place, so the list keeps its order; a new tab is appended.
bool account_store::set_tab_permission(const std::string& id, const std::string& tab,
                                       const std::string& level) {
  std::lock_guard lock{m_mutex};
  VT_FIND(m_admins, [&](const administrator& a) { return a.id == id; }) return false;
  for (auto& [t, l] : it->tab_permissions)
    if (t == tab) {
      l = level;
      return true;
    }
  it->tab_permissions.emplace_back(tab, level);
  return true;
}

std::optional<std::vector<std::string>> account_store::capabilities(const std::string& id) const {
  std::lock_guard lock{m_mutex};
  VT_FIND(m_admins, [&](const administrator& a) { return a.id == id; }) return std::nullopt;
  // A super administrator's stored list is ignored when reading.
  if (it->role == "SuperAdministrator") return all_capabilities;
  return it->capabilities;
}

std::optional<std::vector<std::string>> account_store::set_capabilities(const std::string& id,
                                                                        std::vector<std::string> caps) {
  std::lock_guard lock{m_mutex};
  VT_FIND(m_admins, [&](const administrator& a) { return a.id == id; }) return std::nullopt;
  // Keep catalogue order and drop duplicates, so the answer is the stored set.
  std::vector<std::string> stored;
  // Example: caps {"b","a","b","x"} with catalogue {a,b,c} stores {a,b}; names outside the
  // catalogue are dropped without error.
  for (const auto& c : all_capabilities)
    if (std::ranges::find(caps, c) != caps.end()) stored.push_back(c);
  it->capabilities = stored;
  // For a super administrator the stored list still changes, but the answer reports the whole
  // catalogue, as capabilities() does.
  if (it->role == "SuperAdministrator") return all_capabilities;
  return stored;
}

std::optional<employee_account> account_store::find_employee(const std::string& id) const {
  std::lock_guard lock{m_mutex};
  return first_match(m_employees, [&](const employee_account& e) { return e.id == id; });
}

std::optional<employee_account> account_store::find_employee_by_email(const std::string& email) const {
  std::lock_guard lock{m_mutex};
  auto wanted = lower_ascii(email);
  return first_match(m_employees, [&](const employee_account& e) { return lower_ascii(e.email) == wanted; });
}

bool account_store::check_employee_password(const std::string& id, const std::string& password) const {
  std::string hash;
  {
    std::lock_guard lock{m_mutex};
    VT_FIND(m_employees, [&](const employee_account& e) { return e.id == id; }) return false;
    hash = it->password_hash;
  }
  return verify_password(password, hash);
}

void account_store::record_employee_login(const std::string& id, const std::string& when) {
  std::lock_guard lock{m_mutex};
  VT_FIND(m_employees, [&](const employee_account& e) { return e.id == id; }) return;
  it->last_login_utc = when;
}
// Addresses are compared ignoring ASCII case. A holder with status "Rejected" is removed and
// replaced; a holder with any other status blocks the new account. The id is not compared.
std::optional<employee_account> account_store::add_employee(employee_account account) {
  std::lock_guard lock{m_mutex};
  auto wanted = lower_ascii(account.email);
  auto held = std::ranges::find_if(m_employees,
                                   [&](const employee_account& e) { return lower_ascii(e.email) == wanted; });
  if (held != m_employees.end()) {
    if (held->status != "Rejected") return std::nullopt;
    m_employees.erase(held);
  }
  m_employees.push_back(std::move(account));
  return m_employees.back();
}

std::optional<employee_account>
account_store::update_employee(const std::string& id, const std::function<void(employee_account&)>& change) {
  std::lock_guard lock{m_mutex};
  VT_FIND(m_employees, [&](const employee_account& e) { return e.id == id; }) return std::nullopt;
  // The callback runs while the store's std::mutex is held, and that mutex is not recursive, so
  // the callback must not call back into this store.
  change(*it);
  return *it;
}

// A copy taken under the lock; later changes do not show in it.
std::vector<employee_account> account_store::employees() const {
  std::lock_guard lock{m_mutex};
  return m_employees;
}
#undef VT_FIND
}  // namespace vt::demo
