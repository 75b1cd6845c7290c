/*
 * Holds the install and file-transfer requests that agents put up for an administrator's decision,
 * together with each machine's installed applications. reset builds the seeded state for a fleet;
 * every read or decision first runs run_timers_locked under the same mutex, then filters, decides
 * or marks the request. Install requests left pending past the timeout become auto-denied and
 * leave an audit event. Approved transfers older than the fixed lifetime become expired. Software
 * lists are generated lazily per machine from a per-machine seed and cached until reset, forget or
 * set_software_count replaces them.
 */
#include "state/approval_store.hpp"

#include "state/seeded_random.hpp"

#include <algorithm>

namespace vt::demo {
using json = nlohmann::json;
using namespace std::chrono;

namespace {
// Pairs of process name and publisher; reset draws one per chosen machine by seeded index, so
// reordering or adding entries changes which installer every later seeded machine shows.
const std::vector<std::pair<const char*, const char*>> installers = {
    {"SteamSetup.exe", "Valve Corporation"},
    {"ZoomInstallerFull.exe", "Zoom Video Communications, Inc."},
    {"node-v20.11.0-x64.msi", "OpenJS Foundation"},
    {"Spotify Setup.exe", "Spotify AB"},
    {"AnyDesk.exe", "AnyDesk Software GmbH"},
    {"TeamViewer_Setup_x64.exe", "TeamViewer Germany GmbH"}};

struct held_file {
  const char* name;
  const char* site;
  const char* type;
};
// Each entry keeps file name, upload site and detected type consistent within one seeded transfer
// request.
const std::vector<held_file> held_files = {{"Q3-forecast-final.zip", "wetransfer.com", "zip"},
                                           {"customer-export.7z", "drive.google.com", "7z"},
                                           {"source-backup.tar.gz", "dropbox.com", "gzip"},
                                           {"Präsentation-Entwurf.zip", "mega.nz", "zip"}};

// The fleet's first machine has been in use longest: a long list to page and search.
constexpr std::size_t long_list = 320;

// Absent optional fields become JSON null rather than being left out, so every key is always
// present in the answer.
json or_null(const std::optional<std::string>& v) { return v ? json(*v) : json(nullptr); }

// Four 64-bit draws, each written as 16 hex digits starting from its lowest nibble, give a
// 64-character string shaped like a SHA-256 digest; a word ending in 0x2f starts its part with
// "f2".
std::string hex_digest(seeded_random& rnd) {
  static constexpr char hex[] = "0123456789abcdef";
  std::string s;
  for (int i = 0; i < 4; ++i) {
    auto word = rnd.next();
    for (int j = 0; j < 16; ++j) s.push_back(hex[(word >> (j * 4)) & 15]);
  }
  return s;
}

// FNV-1a style byte hash of the machine id, with the store seed mixed into the starting value, so
// a machine's generated software depends only on seed and id and not on its position in the fleet.
std::uint64_t machine_seed(std::uint64_t seed, const std::string& vm_id) {
  std::uint64_t h = 1469598103934665603ull ^ seed;
  for (unsigned char c : vm_id) h = (h ^ c) * 1099511628211ull;
  return h;
}

// Only called for a non-pending status, so the default branch is reached for auto-denied alone.
decision_refusal not_pending(install_status s) {
  switch (s) {
  case install_status::approved:
    return {409, "This install was already approved."};
  case install_status::denied:
    return {409, "This install was already denied."};
  default:
    return {409, "This install was denied automatically: no one decided within the approval timeout."};
  }
}

// The default branch covers expired, the only remaining non-pending status.
decision_refusal not_pending(transfer_status s) {
  switch (s) {
  case transfer_status::approved:
    return {409, "This file was already approved."};
  case transfer_status::denied:
    return {409, "This file was already denied."};
  case transfer_status::used:
    return {409, "This file was already sent."};
  default:
    return {409, "This file's approval has expired."};
  }
}

// A decision on a waiting request of the list; the refusal says why another cannot be decided.
template <class Request, class Status>
std::expected<Request, decision_refusal> decide_in(std::vector<Request>& list, const std::string& id,
                                                   const char* unknown, Status decided,
                                                   system_clock::time_point now) {
  // Linear search by id. Callers run the timers first, so a request whose timeout just passed is
  // refused as no longer pending instead of being decided.
  auto it = std::ranges::find(list, id, &Request::id);
  if (it == list.end()) return std::unexpected(decision_refusal{404, unknown});
  if (it->status != Status::pending) return std::unexpected(not_pending(it->status));
  // The request is changed in place and a copy returned, so the caller's answer cannot alias the
  // stored entry after the lock is released.
  it->status = decided;
  it->decided = now;
  return *it;
}
}  // namespace

// The default branch maps auto_denied, so a value added to the enum would also read as AutoDenied
// until it gets its own case.
std::string_view status_text(install_status s) {
  switch (s) {
  case install_status::pending:
    return "Pending";
  case install_status::approved:
    return "Approved";
  case install_status::denied:
    return "Denied";
  default:
    return "AutoDenied";
  }
}

std::string_view status_text(transfer_status s) {
  switch (s) {
  case transfer_status::pending:
    return "Pending";
  case transfer_status::approved:
    return "Approved";
  case transfer_status::denied:
    return "Denied";
  case transfer_status::expired:
    return "Expired";
  default:
    return "Used";
  }
}

// snapshot_taken is not written here; screenshotRef carries only an explicitly named screenshot.
json to_json(const install_request& r) {
  return {{"id", r.id},
          {"virtualMachineId", r.vm_id},
          {"processName", r.process_name},
          {"publisher", or_null(r.publisher)},
          {"filePath", or_null(r.file_path)},
          {"employeeName", or_null(r.employee_name)},
          {"windowsUser", or_null(r.windows_user)},
          {"createdUtc", format_utc(r.created)},
          {"screenshotRef", or_null(r.screenshot_ref)},
          {"status", status_text(r.status)}};
}

json to_json(const transfer_request& r) {
  return {{"id", r.id},
          {"virtualMachineId", r.vm_id},
          {"status", status_text(r.status)},
          {"fileName", r.file_name},
          {"sizeBytes", r.size_bytes},
          {"detectedType", or_null(r.detected_type)},
          {"site", or_null(r.site)},
          {"sha256", r.sha256},
          {"employeeName", or_null(r.employee_name)},
          {"windowsUser", or_null(r.windows_user)},
          {"createdUtc", format_utc(r.created)},
          {"screenshotRef", or_null(r.screenshot_ref)}};
}

approval_store::approval_store(std::uint64_t seed, audit_store& audit, approval_clock clock)
    : m_seed(seed), m_audit(audit), m_clock(std::move(clock)) {}

// All data is built into locals first and swapped in under the lock at the end, so readers see
// either the old state or the complete new one. The generator is consumed in a fixed order, so
// inserting or reordering a draw changes every later request.
void approval_store::reset(const std::vector<vm_record>& fleet) {
  auto now = m_clock();
  seeded_random rnd{m_seed ^ 0x4150505256ull};
  std::vector<install_request> installs;
  std::vector<transfer_request> files;
  std::map<std::string, std::size_t> index;
  for (std::size_t i = 0; i < fleet.size(); ++i) {
    const auto& vm = fleet[i];
    index[vm.id] = i;
    // Machines at positions 3, 11, 19, … get one install request each.
    if (i % 8 == 3) {
      const auto& [proc, publisher] = installers[rnd.below(installers.size())];
      install_request r;
      r.id = rnd.uuid();
      r.vm_id = vm.id;
      r.process_name = proc;
      // Positions 11, 27, 43, … are half of the install machines and get no publisher, giving
      // unsigned-looking installers.
      if (i % 16 != 11) r.publisher = publisher;
      // The user folder is the account name from its ninth character on.
      r.file_path = "C:\\Users\\" + windows_account(vm).substr(8) + "\\Downloads\\" + proc;
      r.employee_name = vm.employee_name;
      r.windows_user = windows_account(vm);
      // Held recently enough that the seeded ones are still waiting.
      r.created = now - minutes(rnd.range(1, default_approval_timeout_minutes * 2 / 3));
      // Positions 2, 5, 8, … among the install machines have no snapshot.
      r.snapshot_taken = i % 3 != 2;
      installs.push_back(std::move(r));
    }
    // Positions 4, 13, 22, … get three transfers each, one per status in the loop.
    if (i % 9 == 4) {
      // One waiting, and what the machine asked before.
      for (auto status : {transfer_status::pending, transfer_status::used, transfer_status::denied}) {
        const auto& f = held_files[rnd.below(held_files.size())];
        transfer_request t;
        t.id = rnd.uuid();
        t.vm_id = vm.id;
        t.status = status;
        t.file_name = f.name;
        t.size_bytes = rnd.range(40'000, 90'000'000);
        t.detected_type = f.type;
        t.site = f.site;
        t.sha256 = hex_digest(rnd);
        t.employee_name = vm.employee_name;
        t.windows_user = windows_account(vm);
        // The pending one is at most 240 minutes old; the past ones are 26 hours to 6 days old.
        t.created = status == transfer_status::pending ? now - minutes(rnd.range(1, 240))
                                                       : now - hours(rnd.range(26, 24 * 6));
        // Used requests are seeded straight as used, never as approved, so the expiry timer never
        // touches them.
        if (status != transfer_status::pending) t.decided = t.created + minutes(rnd.range(2, 60));
        // Only the pending request gets a snapshot.
        t.snapshot_taken = status == transfer_status::pending;
        files.push_back(std::move(t));
      }
    }
  }
  std::lock_guard lock{m_mutex};
  m_installs = std::move(installs);
  m_transfers = std::move(files);
  m_fleet_index = std::move(index);
  // Cached software is dropped so it regenerates against the new index and the new m_seeded_at.
  m_software.clear();
  // A timeout changed through set_timeout_minutes does not survive a reset.
  m_timeout_minutes = default_approval_timeout_minutes;
  m_seeded_at = now;
}

int approval_store::timeout_minutes() const {
  std::lock_guard lock{m_mutex};
  return m_timeout_minutes;
}

// Deadlines are computed from the current value at each timer run, so a change applies to every
// already pending install, not just new ones.
void approval_store::set_timeout_minutes(int minutes) {
  std::lock_guard lock{m_mutex};
  m_timeout_minutes = minutes;
}

approval_store::timer_run approval_store::run_timers(system_clock::time_point at) {
  timer_run run;
  std::lock_guard lock{m_mutex};
  run_timers_locked(at, run);
  return run;
}

// Caller must hold m_mutex.
void approval_store::run_timers_locked(system_clock::time_point at, timer_run& run) {
  for (auto& r : m_installs) {
    // With a 30-minute timeout, a request created at 10:00 falls due at 10:30: at 10:29 it stays
    // pending, at 10:45 it becomes auto-denied.
    auto due = r.created + minutes(m_timeout_minutes);
    if (r.status != install_status::pending || due > at) continue;
    r.status = install_status::auto_denied;
    // Stamped with the due time, not `at`, so the decision time and audit event do not depend on
    // when the next call happened to run the timers.
    r.decided = due;
    ++run.auto_denied;
    audit_event e;
    e.when = due;
    e.event_type = "InstallRequestAutoDenied";
    e.vm_id = r.vm_id;
    e.result = "Success";
    e.metadata = "process=" + r.process_name + "; timeoutMinutes=" + std::to_string(m_timeout_minutes);
    m_audit.append(std::move(e));
  }
  for (auto& t : m_transfers) {
    // Expires once 24 hours have passed since approval. An approved request without a decision
    // time, as add_transfer can store, is never expired; expiry leaves no audit event.
    if (t.status != transfer_status::approved || !t.decided || *t.decided + approved_transfer_lifetime > at)
      continue;
    t.status = transfer_status::expired;
    ++run.expired;
  }
}

// Returned in stored order, unlike transfers, which sorts.
std::vector<install_request> approval_store::installs(const std::optional<std::string>& vm_id,
                                                      std::optional<install_status> status) {
  timer_run run;
  std::lock_guard lock{m_mutex};
  run_timers_locked(m_clock(), run);
  std::vector<install_request> out;
  for (const auto& r : m_installs)
    if ((!vm_id || r.vm_id == *vm_id) && (!status || r.status == *status)) out.push_back(r);
  return out;
}

std::vector<transfer_request> approval_store::transfers(const std::optional<std::string>& vm_id,
                                                        std::optional<transfer_status> status) {
  timer_run run;
  std::lock_guard lock{m_mutex};
  run_timers_locked(m_clock(), run);
  std::vector<transfer_request> out;
  for (const auto& t : m_transfers)
    if ((!vm_id || t.vm_id == *vm_id) && (!status || t.status == *status)) out.push_back(t);
  // Newest first by creation time.
  std::ranges::sort(out, std::greater{}, &transfer_request::created);
  return out;
}

std::expected<install_request, decision_refusal> approval_store::decide_install(const std::string& id,
                                                                                bool approve) {
  std::lock_guard lock{m_mutex};
  // The same `now` drives both the timers and the decision stamp, so a request cannot be
  // auto-denied and decided at different instants within one call.
  auto now = m_clock();
  timer_run run;
  run_timers_locked(now, run);
  return decide_in(m_installs, id, "No install request has this id.",
                   approve ? install_status::approved : install_status::denied, now);
}

std::expected<transfer_request, decision_refusal> approval_store::decide_transfer(const std::string& id,
                                                                                  bool approve) {
  std::lock_guard lock{m_mutex};
  auto now = m_clock();
  timer_run run;
  run_timers_locked(now, run);
  return decide_in(m_transfers, id, "No file-transfer request has this id.",
                   approve ? transfer_status::approved : transfer_status::denied, now);
}

std::expected<transfer_request, decision_refusal> approval_store::mark_sent(const std::string& id) {
  timer_run run;
  std::lock_guard lock{m_mutex};
  run_timers_locked(m_clock(), run);
  auto it = std::ranges::find(m_transfers, id, &transfer_request::id);
  if (it == m_transfers.end())
    return std::unexpected(decision_refusal{404, "No file-transfer request has this id."});
  // Timers ran first, so an approval older than the lifetime has become expired and is refused
  // here with this 409.
  if (it->status != transfer_status::approved)
    return std::unexpected(decision_refusal{409, "Only an approved file can be sent."});
  // The decision time is left unchanged.
  it->status = transfer_status::used;
  return *it;
}

// Stored as given, with no id assignment, duplicate check or timer run; the caller supplies id,
// status and times.
install_request approval_store::add_install(install_request r) {
  std::lock_guard lock{m_mutex};
  m_installs.push_back(r);
  return r;
}

transfer_request approval_store::add_transfer(transfer_request r) {
  std::lock_guard lock{m_mutex};
  m_transfers.push_back(r);
  return r;
}

// Caller must hold m_mutex. Returns a reference into the map, which stays valid because std::map
// does not move elements on later insertions.
std::vector<installed_app>& approval_store::software_locked(const std::string& vm_id) {
  auto found = m_software.find(vm_id);
  if (found != m_software.end()) return found->second;
  std::vector<installed_app> apps;
  if (auto at = m_fleet_index.find(vm_id); at != m_fleet_index.end()) {
    auto seed = machine_seed(m_seed, vm_id);
    // The machine at fleet position 0 gets 320 applications; others get 40 plus seed mod 80, so 40
    // to 119, e.g. a seed with remainder 17 gives 57.
    auto count = at->second == 0 ? long_list : 40 + seed % 80;
    apps = generate_installed_apps(seed, count, m_seeded_at);
  }
  // An unknown machine's empty list is cached too, so it stays empty until reset, forget or
  // set_software_count.
  return m_software.emplace(vm_id, std::move(apps)).first->second;
}

std::vector<installed_app> approval_store::software(const std::string& vm_id) {
  std::lock_guard lock{m_mutex};
  return software_locked(vm_id);
}

// The report is computed against the injected clock's current time.
json approval_store::daily_report(const std::string& vm_id) {
  std::lock_guard lock{m_mutex};
  return daily_software_report(software_locked(vm_id), m_clock());
}

std::size_t approval_store::set_software_count(const std::string& vm_id, std::size_t count) {
  std::lock_guard lock{m_mutex};
  // Generated from the current clock rather than m_seeded_at, and installs the list even for a
  // machine missing from the fleet index.
  auto apps = generate_installed_apps(machine_seed(m_seed, vm_id), count, m_clock());
  // The return value counts only applications not flagged as removed.
  auto installed =
      static_cast<std::size_t>(std::ranges::count_if(apps, [](const auto& a) { return !a.removed; }));
  m_software[vm_id] = std::move(apps);
  return installed;
}

void approval_store::forget(const std::string& vm_id) {
  std::lock_guard lock{m_mutex};
  std::erase_if(m_installs, [&](const auto& r) { return r.vm_id == vm_id; });
  std::erase_if(m_transfers, [&](const auto& t) { return t.vm_id == vm_id; });
  m_software.erase(vm_id);
  // Dropping the index entry means a later software lookup for this id yields an empty list
  // instead of regenerating.
  m_fleet_index.erase(vm_id);
}
}  // namespace vt::demo
