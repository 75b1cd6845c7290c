/*
 * Holds the fleet's security violations as JSON objects, seeded from the machine list, with the
 * ids of seeded lockouts still waiting for a screenshot. A clock offset, m_ahead, lets time be
 * pushed forward. clear and set_lock_timer first lift any lock whose auto-release time has passed,
 * so each answer reflects `now`. Every public function takes the one mutex.
 */
#include "state/violation_store.hpp"

#include "state/seeded_random.hpp"
#include "state/utc_text.hpp"

namespace vt::demo {
using json = nlohmann::json;
using namespace std::chrono;

namespace {
// A null url or app becomes JSON null. `lockout` marks kinds that may hold a lock on the machine.
struct violation_kind {
  const char* type;
  const char* severity;
  const char* source;
  const char* detail;
  const char* url;
  const char* app;
  bool lockout;
};
const std::vector<violation_kind> kinds = {
    {"PersonalAccountAccess", "Medium", "Agent", "Signed in to a personal Gmail account.",
     "https://mail.google.com", nullptr, true},
    {"TamperAttempt", "High", "Agent", "Attempted to stop the monitoring service.", nullptr, "sc.exe", true},
    {"UnauthorizedSite", "Low", "Agent", "Visited a blocked website.", "https://www.reddit.com", nullptr,
     false},
    {"DnsPhishingBlocked", "Critical", "VarnelDns", "Blocked a known phishing domain.",
     "https://paypa1-secure.example", nullptr, false},
    {"VpnProxyDetected", "Medium", "VarnelDns", "A VPN client was detected.", nullptr, "ProtonVPN.exe",
     false},
    {"RemovalAttempt", "High", "Agent", "Tried to uninstall the agent.", nullptr, "msiexec.exe", true},
    {"ArchiveUpload", "Medium", "Agent", "Tried to upload a zip archive.", "https://wetransfer.com", nullptr,
     false},
    {"GitHubUnapproved", "Low", "VarnelDns", "Opened a repository of an unapproved organisation.",
     "https://github.com/some-org/tool", nullptr, false},
};
}  // namespace

// A machine at fleet index i gets one violation when i%6==2 or i%11==9 (i = 2, 8, 9, 14, 20, ...).
// Its kind index is (i/6 + 0..2) mod 8. It is cleared when i%18==14, and it holds a lock when the
// kind allows one, it is not cleared and i%12==2. Among the locks, those with i%24==2 auto-release
// 45 minutes ahead. Detection falls 3 minutes to 48 hours back. The list is built unlocked and
// swapped in under the lock.
void violation_store::reset(const std::vector<vm_record>& fleet, system_clock::time_point now) {
  seeded_random rnd{m_seed ^ 0x5741544348ull};
  json violations = json::array();
  std::set<std::string> screenshot_wanted;
  for (std::size_t i = 0; i < fleet.size(); ++i) {
    const auto& vm = fleet[i];
    if (i % 6 == 2 || i % 11 == 9) {
      const auto& k = kinds[(i / 6 + rnd.below(3)) % kinds.size()];
      bool cleared = i % 18 == 14;
      bool lockout = k.lockout && !cleared && i % 12 == 2;
      auto detected = now - minutes(rnd.range(3, 60 * 48));
      auto id = rnd.uuid();
      if (lockout) screenshot_wanted.insert(id);
      violations.push_back(
          {{"id", id},
           {"virtualMachineId", vm.id},
           {"type", k.type},
           {"severity", k.severity},
           {"source", k.source},
           {"policyLabel", std::string{k.source} == "VarnelDns" ? json("Default protection") : json(nullptr)},
           {"detail", k.detail},
           {"targetUrl", k.url ? json(k.url) : json(nullptr)},
           {"targetApplication", k.app ? json(k.app) : json(nullptr)},
           {"employeeName", vm.employee_name},
           {"windowsUser", windows_account(vm)},
           {"detectedUtc", format_utc(detected)},
           {"clearedUtc", cleared ? json(format_utc(detected + minutes(30))) : json(nullptr)},
           {"lockoutInEffect", lockout},
           {"requiresLockout", k.lockout},
           {"violationLockoutEnabled", k.lockout},
           {"autoClearUtc", lockout && i % 24 == 2 ? json(format_utc(now + minutes(45))) : json(nullptr)},
           {"screenshotRef", nullptr}});
    }
  }
  std::lock_guard lock{m_mutex};
  m_violations = std::move(violations);
  m_screenshot_wanted = std::move(screenshot_wanted);
  m_ahead = std::chrono::minutes{0};
}

// Only seeded lockouts are looked up, by machine and detection time. An id that finds nothing
// stays wanted for a later call.
void violation_store::attach_seeded_screenshots(const screenshot_finder& nearest) {
  std::lock_guard lock{m_mutex};
  if (m_screenshot_wanted.empty()) return;
  for (auto& v : m_violations) {
    auto id = v["id"].get<std::string>();
    if (!m_screenshot_wanted.contains(id)) continue;
    auto detected = parse_utc(v["detectedUtc"].get<std::string>());
    auto found = detected ? nearest(v["virtualMachineId"].get<std::string>(), *detected) : std::nullopt;
    if (!found) continue;
    v["screenshotRef"] = *found;
    m_screenshot_wanted.erase(id);
  }
}

system_clock::time_point violation_store::now() const {
  std::lock_guard lock{m_mutex};
  // Real time plus every advance since the last reset.
  return system_clock::now() + m_ahead;
}

void violation_store::advance(std::chrono::minutes by) {
  std::lock_guard lock{m_mutex};
  m_ahead += by;
}

// The caller must hold the mutex. clearedUtc is set to the due time, not `now`, so it records when
// the lock would have lifted.
int violation_store::release_due_locked(system_clock::time_point now) {
  int released = 0;
  for (auto& v : m_violations) {
    if (!v["clearedUtc"].is_null() || !v["autoClearUtc"].is_string()) continue;
    auto due = parse_utc(v["autoClearUtc"].get<std::string>());
    if (!due || *due > now) continue;
    v["clearedUtc"] = format_utc(*due);
    v["lockoutInEffect"] = false;
    ++released;
  }
  return released;
}

int violation_store::release_due(system_clock::time_point now) {
  std::lock_guard lock{m_mutex};
  return release_due_locked(now);
}

// Clearing twice keeps the first clearedUtc, but the lock flag is always dropped.
violation_store::change violation_store::clear(const std::string& id, system_clock::time_point now) {
  std::lock_guard lock{m_mutex};
  release_due_locked(now);
  for (auto& v : m_violations) {
    if (v["id"] != id) continue;
    if (v["clearedUtc"].is_null()) v["clearedUtc"] = format_utc(now);
    v["lockoutInEffect"] = false;
    return {200, {}, v};
  }
  return {404, "No security violation has this id.", nullptr};
}

violation_store::change violation_store::set_lock_timer(const std::string& id, int mins,
                                                        system_clock::time_point now) {
  std::lock_guard lock{m_mutex};
  release_due_locked(now);
  for (auto& v : m_violations) {
    if (v["id"] != id) continue;
    // Refused with 409 when the violation is cleared or not locked, or already has a release time.
    if (!v["clearedUtc"].is_null() || !v["lockoutInEffect"].get<bool>())
      return {409, "This violation is not holding a lock.", nullptr};
    if (!v["autoClearUtc"].is_null()) return {409, "This lock already has an auto-release time.", nullptr};
    v["autoClearUtc"] = format_utc(now + minutes(mins));
    return {200, {}, v};
  }
  return {404, "No security violation has this id.", nullptr};
}

// Put first, so the newest raised violation comes first. The entry is stored as given.
json violation_store::raise(const json& violation) {
  std::lock_guard lock{m_mutex};
  m_violations.insert(m_violations.begin(), violation);
  return violation;
}

// A nullopt filter matches both cleared and uncleared entries, and any machine.
json violation_store::violations(std::optional<bool> cleared, const std::optional<std::string>& vm_id) const {
  std::lock_guard lock{m_mutex};
  json out = json::array();
  for (const auto& v : m_violations) {
    bool is_cleared = !v["clearedUtc"].is_null();
    if (cleared && *cleared != is_cleared) continue;
    if (vm_id && v["virtualMachineId"] != *vm_id) continue;
    out.push_back(v);
  }
  return out;
}

// Screenshot ids are dropped first, while the machine's entries still exist to supply them.
// value() treats an entry without a machine id as not matching.
void violation_store::forget(const std::string& vm_id) {
  std::lock_guard lock{m_mutex};
  auto of_machine = [&](const nlohmann::json& entry) { return entry.value("virtualMachineId", "") == vm_id; };
  for (const auto& v : m_violations)
    if (of_machine(v)) m_screenshot_wanted.erase(v["id"].get<std::string>());
  std::erase_if(m_violations.get_ref<nlohmann::json::array_t&>(), of_machine);
}
}  // namespace vt::demo
