/*
 * Validates guard settings sent by clients and holds the guard state for each machine behind one
 * mutex. read_web_filter turns a save body into a web_filter, and to_json turns one back,
 * reporting only whether a token is set, never its hash. Saves of machine filters and accounts
 * compare the caller's loaded version with the stored one, then raise it by one or return
 * stale_guard_version. reset seeds statuses and accounts from each machine's position in the
 * fleet. set_status and forget keep m_order in step with m_status, so statuses lists machines in
 * fleet order, followed by later additions.
 */
#include "state/guard_store.hpp"

#include "auth/crypto.hpp"

#include <algorithm>
#include <cctype>

namespace vt::demo {
using json = nlohmann::json;
using namespace std::chrono;

namespace {
// Checked before any entry is read, so an overlong list is rejected even if its entries are valid.
constexpr std::size_t guard_list_limit = 20000;

// A missing key, a non-array value and any non-string entry all give the same message; the size
// limit gives its own.
std::expected<std::vector<std::string>, std::string> guard_text_list(const json& body, const char* key) {
  auto it = body.find(key);
  if (it == body.end() || !it->is_array())
    return std::unexpected(std::string("\"") + key + "\" must be a list of texts.");
  if (it->size() > guard_list_limit) return std::unexpected(std::string("\"") + key + "\" is too long.");
  std::vector<std::string> out;
  for (const auto& v : *it) {
    if (!v.is_string()) return std::unexpected(std::string("\"") + key + "\" must be a list of texts.");
    out.push_back(v.get<std::string>());
  }
  return out;
}

// Lowers each byte with std::tolower; the cast to unsigned char keeps bytes above 127 from being
// passed as negative values.
std::string guard_lower(std::string_view s) {
  std::string out(s);
  for (auto& ch : out) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return out;
}

// The service's own domain check: a host reduced from the entry, or false.
bool guard_domain_ok(std::string_view entry) {
  while (!entry.empty() && std::isspace(static_cast<unsigned char>(entry.front()))) entry.remove_prefix(1);
  while (!entry.empty() && std::isspace(static_cast<unsigned char>(entry.back()))) entry.remove_suffix(1);
  // Checked after trimming, so an all-blank entry or a bare "*" is accepted as it stands.
  if (entry.empty() || entry == "*") return true;
  if (std::ranges::any_of(entry, [](char c) { return std::isspace(static_cast<unsigned char>(c)); }))
    return false;
  auto host = guard_lower(entry);
  if (auto p = host.find("://"); p != std::string::npos) host = host.substr(p + 3);
  if (!host.empty() && host.front() == '.') host.erase(0, 1);
  host = host.substr(0, host.find('/'));
  host = host.substr(0, host.find('@'));
  host = host.substr(0, host.find(':'));
  // A single label such as "localhost" has no dot and is rejected.
  if (host.empty() || host.find('.') == std::string::npos) return false;
  if (host.front() == '-' || host.back() == '-' || host.back() == '.') return false;
  return std::ranges::all_of(
      host, [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-'; });
}

// Only checks entries: the stored list keeps the original text, not the reduced host, and the
// first bad entry is named in the message.
std::expected<void, std::string> guard_domains_ok(const std::vector<std::string>& list, const char* key) {
  for (const auto& entry : list)
    if (!guard_domain_ok(entry))
      return std::unexpected(std::string("\"") + key + "\" holds an entry that is not a domain: " + entry);
  return {};
}
}  // namespace

// Each table row pairs a JSON key with a member pointer, so all six lists are read the same way.
// Domain checks run only after every list has been read. Token fields and version keep their
// defaults; the save methods copy them from the stored filter.
std::expected<web_filter, std::string> read_web_filter(const json& body) {
  web_filter out;
  struct list_field {
    const char* key;
    std::vector<std::string> web_filter::* member;
  };
  static constexpr list_field lists[] = {
      {"blockedDomains", &web_filter::blocked_domains},
      {"allowedDomains", &web_filter::allowed_domains},
      {"approvedGitHubOrganizations", &web_filter::approved_organizations},
      {"blockedApplications", &web_filter::blocked_applications},
      {"lockdownBlockedApplications", &web_filter::lockdown_blocked},
      {"lockdownAllowedApplications", &web_filter::lockdown_allowed},
  };
  for (const auto& f : lists) {
    auto list = guard_text_list(body, f.key);
    if (!list) return std::unexpected(list.error());
    out.*f.member = std::move(*list);
  }
  if (auto ok = guard_domains_ok(out.blocked_domains, "blockedDomains"); !ok)
    return std::unexpected(ok.error());
  if (auto ok = guard_domains_ok(out.allowed_domains, "allowedDomains"); !ok)
    return std::unexpected(ok.error());
  auto mode = body.find("enforcementMode");
  // Exact, case-sensitive match: "audit" is rejected.
  if (mode == body.end() || !mode->is_string() || (*mode != "Audit" && *mode != "Enforce"))
    return std::unexpected(std::string("\"enforcementMode\" must be \"Audit\" or \"Enforce\"."));
  out.enforcement_mode = mode->get<std::string>();
  auto firmware = body.find("lockdownDisableFirmwareBoot");
  if (firmware == body.end() || !firmware->is_boolean())
    return std::unexpected(std::string("\"lockdownDisableFirmwareBoot\" must be true or false."));
  out.disable_firmware_boot = firmware->get<bool>();
  return out;
}

json to_json(const web_filter& f) {
  return {{"blockedDomains", f.blocked_domains},
          {"allowedDomains", f.allowed_domains},
          {"approvedGitHubOrganizations", f.approved_organizations},
          {"enforcementMode", f.enforcement_mode},
          {"blockedApplications", f.blocked_applications},
          {"lockdownBlockedApplications", f.lockdown_blocked},
          {"lockdownAllowedApplications", f.lockdown_allowed},
          {"lockdownDisableFirmwareBoot", f.disable_firmware_boot},
          {"gitHubOrgTokenConfigured", f.token_hash.has_value()},
          {"gitHubOrgTokenUpdatedUtc", f.token_updated ? json(format_utc(*f.token_updated)) : json(nullptr)},
          {"version", f.version}};
}

std::string normalise_login(std::string_view typed) {
  while (!typed.empty() && std::isspace(static_cast<unsigned char>(typed.front()))) typed.remove_prefix(1);
  while (!typed.empty() && std::isspace(static_cast<unsigned char>(typed.back()))) typed.remove_suffix(1);
  auto low = guard_lower(typed);
  for (std::string_view prefix : {"https://github.com/", "http://github.com/", "github.com/", "@"})
    if (low.starts_with(prefix)) {
      low.erase(0, prefix.size());
      break;
    }
  while (!low.empty() && low.back() == '/') low.pop_back();
  return low;
}

// Accepts 1 to 39 characters of lowercase letters, digits and single inner hyphens; "a--b" and
// "-a" fail. Uppercase fails too, so normalise_login must run first.
bool valid_login(std::string_view login) {
  if (login.empty() || login.size() > 39 || login.front() == '-' || login.back() == '-') return false;
  char prev = 0;
  for (char c : login) {
    const bool alnum = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!alnum && c != '-') return false;
    if (c == '-' && prev == '-') return false;
    prev = c;
  }
  return true;
}

// Builds the new maps without the lock and swaps them in under it. For example, i = 4 gets no
// status and no accounts. i = 2 is stale and reported 600 minutes ago. i = 1 gets logins "dev-1"
// and "octo-lead" with version 1 + 1 % 3 = 2.
void guard_store::reset(const std::vector<vm_record>& fleet, system_clock::time_point now) {
  std::unordered_map<std::string, json> status;
  std::unordered_map<std::string, std::pair<std::vector<std::string>, std::int64_t>> accounts;
  std::vector<std::string> order;
  for (std::size_t i = 0; i < fleet.size(); ++i) {
    const auto& id = fleet[i].id;
    // Every fifth machine has not reported a guard; the others show each variant in turn.
    if (i % 5 == 4) continue;
    json s = {{"virtualMachineId", id},
              {"isStale", i % 9 == 2},
              {"blockingMechanism", i % 6 == 1 ? "None" : "HostsFile"},
              {"blockedDomainCount", i % 6 == 1 ? 0 : 3 + static_cast<int>(i % 4)},
              {"enforcementDowngradeReason",
               i % 11 == 3 ? json("Enforce needs guard 1.1.50 or later") : json(nullptr)},
              {"guardLastPlatformResult", i % 13 == 7 ? "Unauthorized" : "Ok"},
              {"guardServiceState", i % 17 == 8 ? "NotInstalled" : "Running"},
              {"approvedGitHubLoginCount", i % 8 == 6 ? json(nullptr) : json(i % 3)},
              {"reportedUtc", format_utc(now - minutes(i % 9 == 2 ? 600 : 2))}};
    status.emplace(id, std::move(s));
    order.push_back(id);
    if (i % 3 == 1)
      accounts[id] = {{"dev-" + std::to_string(i), "octo-lead"}, 1 + static_cast<std::int64_t>(i % 3)};
  }
  std::lock_guard lock{m_mutex};
  // The global filter restarts at version 0 with no token, and every machine filter is dropped.
  m_global = web_filter{};
  m_global.blocked_domains = {"facebook.com", "tiktok.com"};
  m_machine.clear();
  m_accounts = std::move(accounts);
  m_status = std::move(status);
  m_order = std::move(order);
  (void)m_seed;
}

json guard_store::global_filter() const {
  std::lock_guard lock{m_mutex};
  auto out = to_json(m_global);
  // Global output has no version, and save_global_filter checks none, so the last global save
  // wins.
  out.erase("version");
  return out;
}

json guard_store::save_global_filter(web_filter edited) {
  std::lock_guard lock{m_mutex};
  // Copies the stored token fields, so a filter save never sets or clears a token.
  edited.token_hash = m_global.token_hash;
  edited.token_updated = m_global.token_updated;
  edited.version = m_global.version + 1;
  m_global = std::move(edited);
  auto out = to_json(m_global);
  out.erase("version");
  return out;
}

json guard_store::machine_filter(const std::string& vm_id) const {
  std::lock_guard lock{m_mutex};
  auto it = m_machine.find(vm_id);
  // An unknown machine is answered with a default filter at version 0, and no entry is created.
  return to_json(it == m_machine.end() ? web_filter{} : it->second);
}

std::expected<json, stale_guard_version>
guard_store::save_machine_filter(const std::string& vm_id, web_filter edited, std::int64_t loaded_version) {
  std::lock_guard lock{m_mutex};
  // operator[] creates a default entry at version 0, so a machine's first save must send loaded
  // version 0. A stale save still leaves that entry behind.
  auto& stored = m_machine[vm_id];
  if (loaded_version != stored.version) return std::unexpected(stale_guard_version{stored.version});
  edited.token_hash = stored.token_hash;
  edited.token_updated = stored.token_updated;
  edited.version = stored.version + 1;
  stored = std::move(edited);
  return to_json(stored);
}

std::string guard_store::token_hash(std::string_view token) const {
  // Joins the key and token with a newline before hashing. Callers already hold m_mutex, so this
  // does not lock.
  return sha256_hex(m_token_key + "\n" + std::string(token));
}

json guard_store::set_token(const std::optional<std::string>& vm_id, const std::optional<std::string>& token,
                            system_clock::time_point now) {
  std::lock_guard lock{m_mutex};
  // A machine scope creates a default filter entry if none exists.
  auto& f = vm_id ? m_machine[*vm_id] : m_global;
  // Any present token is hashed and timestamped, even an empty string; only nullopt clears both
  // fields.
  if (token) {
    f.token_hash = token_hash(*token);
    f.token_updated = now;
  } else {
    f.token_hash.reset();
    f.token_updated.reset();
  }
  auto out = to_json(f);
  if (!vm_id) out.erase("version");
  return out;
}

bool guard_store::token_matches(const std::optional<std::string>& vm_id, std::string_view token) const {
  std::lock_guard lock{m_mutex};
  const web_filter* f = &m_global;
  if (vm_id) {
    auto it = m_machine.find(*vm_id);
    // An unknown machine never matches, and unlike set_token no entry is created.
    if (it == m_machine.end()) return false;
    f = &it->second;
  }
  return f->token_hash && *f->token_hash == token_hash(token);
}

json guard_store::accounts(const std::string& vm_id) const {
  std::lock_guard lock{m_mutex};
  auto it = m_accounts.find(vm_id);
  // Same shape and version 0 that save_accounts finds in a fresh entry.
  if (it == m_accounts.end()) return {{"logins", json::array()}, {"version", 0}};
  return {{"logins", it->second.first}, {"version", it->second.second}};
}

std::expected<saved_accounts, stale_guard_version>
guard_store::save_accounts(const std::string& vm_id, const std::vector<std::string>& typed,
                           std::int64_t loaded_version) {
  saved_accounts out;
  std::vector<std::string> logins;
  // Normalising runs before the lock is taken. Duplicates are judged after normalising, so "@Octo"
  // and "octo" keep only the first. Messages quote the text as typed.
  for (const auto& t : typed) {
    auto login = normalise_login(t);
    if (!valid_login(login)) {
      out.warnings.push_back("\"" + t + "\" is not a valid GitHub username and was left out.");
      continue;
    }
    if (std::ranges::find(logins, login) != logins.end()) {
      out.warnings.push_back(login + " was listed twice; kept once.");
      continue;
    }
    if (login != t) out.warnings.push_back("\"" + t + "\" was saved as " + login + ".");
    logins.push_back(std::move(login));
  }
  std::lock_guard lock{m_mutex};
  auto& stored = m_accounts[vm_id];
  // On a stale version the warnings are discarded along with the logins, but the entry made by
  // operator[] stays.
  if (loaded_version != stored.second) return std::unexpected(stale_guard_version{stored.second});
  stored = {std::move(logins), stored.second + 1};
  out.accounts = {{"logins", stored.first}, {"version", stored.second}};
  return out;
}

json guard_store::statuses() const {
  std::lock_guard lock{m_mutex};
  json out = json::array();
  // Ids in m_order without a status entry are skipped.
  for (const auto& id : m_order)
    if (auto it = m_status.find(id); it != m_status.end()) out.push_back(it->second);
  return out;
}

std::optional<json> guard_store::status(const std::string& vm_id) const {
  std::lock_guard lock{m_mutex};
  auto it = m_status.find(vm_id);
  if (it == m_status.end()) return std::nullopt;
  return it->second;
}

void guard_store::set_status(const std::string& vm_id, const json& s) {
  std::lock_guard lock{m_mutex};
  if (s.is_null()) {
    m_status.erase(vm_id);
    std::erase(m_order, vm_id);
    return;
  }
  // The merge is shallow: top-level keys in s replace stored ones. virtualMachineId is then forced
  // back to vm_id, whatever s holds.
  auto merged = m_status.contains(vm_id) ? m_status[vm_id] : json{{"virtualMachineId", vm_id}};
  merged.update(s);
  merged["virtualMachineId"] = vm_id;
  // Checked before the assignment below inserts the id, so only new ids are appended to the order.
  if (!m_status.contains(vm_id)) m_order.push_back(vm_id);
  m_status[vm_id] = std::move(merged);
}

void guard_store::forget(const std::string& vm_id) {
  std::lock_guard lock{m_mutex};
  // Drops every per-machine record for the id; the global filter is untouched.
  m_machine.erase(vm_id);
  m_accounts.erase(vm_id);
  m_status.erase(vm_id);
  std::erase(m_order, vm_id);
}
}  // namespace vt::demo
