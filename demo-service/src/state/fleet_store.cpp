/*
 * Generates a fleet of machine records from a seed and keeps it in memory behind a mutex.
 * Alongside m_vms it keeps m_json, holding each record's serialised text at the same index, so
 * page_json can answer by joining cached strings. Every method that changes a serialised field
 * rewrites that record's text, and add and remove change both vectors together. format_utc and
 * to_json produce the wire form, and format_utc is also used by the certificate and report code.
 */
#include "state/fleet_store.hpp"
#include "state/lower_ascii.hpp"

#include "state/seeded_random.hpp"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace vt::demo {
namespace {
using json = nlohmann::json;
using namespace std::chrono;

const std::vector<std::string> first_names = {
    "Zoë",    "José",   "Søren",  "Ana",    "Łukasz",  "Chloé", "Björn",     "Mei",   "Rahul",  "Fatima",
    "Noël",   "Oliver", "Amélie", "Jürgen", "Siobhán", "Kenji", "Grace",     "Mateo", "Ingrid", "Thandiwe",
    "Dmitri", "Élodie", "Aarav",  "Priya",  "Hannah",  "Tomás", "Agnieszka", "Liam",  "Yasmin", "Øystein"};
const std::vector<std::string> last_names = {
    "Müller",   "Álvarez",  "Kierkegaard", "Nowak",    "Dubois", "Larsson",  "Chen",      "Sharma", "Haddad",
    "O'Connor", "Nakamura", "García",      "Schröder", "Ndlovu", "Petrović", "Fernández", "Novák",  "Brontë",
    "Kowalski", "Lefèvre",  "Andersen",    "Patel",    "Okafor", "Şahin",    "Costa",     "Walsh"};
const std::vector<std::string> departments = {"Engineering",      "Finance",    "Sales",
                                              "Customer Support", "Marketing",  "Legal",
                                              "Human Resources",  "Operations", "Design"};
const std::vector<std::string> systems = {"Windows 11 Pro 23H2", "Windows 11 Enterprise 24H2",
                                          "Windows 10 Pro 22H2", "Windows Server 2022"};
const std::vector<std::string> agent_versions = {"3.8.2", "3.8.1", "3.7.5", "3.9.0"};
// Every state the console distinguishes, plus one it does not know (shown as offline).
const std::vector<std::string> all_statuses = {"Online",         "Connecting", "Reconnecting", "AgentStopped",
                                               "UpdateRequired", "Error",      "Offline",      "Maintenance"};
const std::vector<std::string> capture_states = {"Capturing", "PausedLocked", "CaptureFailed", "Starting"};

// Keeps only the capital letters: "Customer Support" gives "CS" and "Engineering" gives "E". A
// name without capitals falls back to "VM".
std::string initials_code(const std::string& dept) {
  std::string code;
  for (char c : dept)
    if (c >= 'A' && c <= 'Z') code.push_back(c);
  return code.empty() ? "VM" : code;
}

// A compact dump in which invalid UTF-8 is replaced rather than thrown on, so a bad name cannot
// make a page fail.
std::string record_text(const vm_record& vm) {
  return to_json(vm).dump(-1, ' ', false, json::error_handler_t::replace);
}

// Device names run \\.\DISPLAY1, \\.\DISPLAY2 and so on, with display indexes counting from 0.
// Only the first display is marked primary.
std::vector<vm_display> make_displays(seeded_random& rnd, int count) {
  static const std::vector<std::pair<int, int>> sizes = {
      {1920, 1080}, {2560, 1440}, {1366, 768}, {3840, 2160}};
  std::vector<vm_display> out;
  for (int i = 0; i < count; ++i) {
    auto [w, h] = rnd.pick(sizes);
    char name[96];
    std::snprintf(name, sizeof name, "Display %d%s", i + 1, i == 0 ? " (Primary)" : "");
    out.push_back({"\\\\.\\DISPLAY" + std::to_string(i + 1), i, name, w, h});
  }
  return out;
}
}  // namespace

// Always millisecond precision with a Z suffix. The milliseconds are the remainder left after
// truncating to whole seconds, and gmtime_r converts without shared static state.
std::string format_utc(system_clock::time_point t) {
  auto secs = time_point_cast<seconds>(t);
  auto ms = duration_cast<milliseconds>(t - secs).count();
  std::time_t tt = system_clock::to_time_t(secs);
  std::tm tm{};
  gmtime_r(&tt, &tm);
  char buf[96];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
  return buf;
}

json to_json(const vm_record& vm) {
  json j{{"id", vm.id},
         {"employeeName", vm.employee_name},
         {"department", vm.department},
         {"name", vm.name},
         {"vmCode", vm.vm_code},
         {"tailscaleAddress", vm.tailscale_address},
         {"operatingSystem", vm.operating_system},
         {"agentVersion", vm.agent_version},
         {"status", vm.status},
         {"enrollmentState", vm.enrollment_state}};
  // A missing optional is written as null rather than left out, so each of these keys always
  // appears.
  auto opt = [&](const char* key, const auto& v) {
    if (v)
      j[key] = *v;
    else
      j[key] = nullptr;
  };
  opt("captureState", vm.capture_state);
  opt("captureDetail", vm.capture_detail);
  opt("cpuPercent", vm.cpu_percent);
  opt("memoryPercent", vm.memory_percent);
  opt("sourceResolution", vm.source_resolution);
  opt("organizationId", vm.organization_id);
  j["lastSeenUtc"] = vm.last_seen ? json(format_utc(*vm.last_seen)) : json(nullptr);
  if (vm.displays) {
    json list = json::array();
    for (const auto& d : *vm.displays)
      list.push_back({{"id", d.id},
                      {"displayIndex", d.display_index},
                      {"friendlyName", d.friendly_name},
                      {"width", d.width},
                      {"height", d.height}});
    j["displays"] = std::move(list);
  } else {
    j["displays"] = nullptr;
  }
  return j;
}

// Puts a fixed domain in front of the first word of the employee name. A name without a space is
// used whole.
std::string windows_account(const vm_record& vm) {
  return "CONTOSO\\" + vm.employee_name.substr(0, vm.employee_name.find(' '));
}

// Every record draws from one shared sequence, so each record depends on the draws before it, and
// adding or removing a draw shifts everything after it. The index rules (i % n) place fixed quirks
// at known positions.
std::vector<vm_record> generate_fleet(std::uint64_t seed, std::size_t size, system_clock::time_point now) {
  seeded_random rnd{seed};
  std::vector<vm_record> out;
  out.reserve(size);
  for (std::size_t i = 0; i < size; ++i) {
    vm_record vm;
    vm.id = rnd.uuid();
    vm.employee_name = rnd.pick(first_names) + " " + rnd.pick(last_names);
    // A few records with the odd names a real directory has: a single word, double spaces.
    if (i % 37 == 11) vm.employee_name = rnd.pick(first_names);
    vm.department = rnd.pick(departments);
    char code[96];
    // Codes number from 1001, so index 0 in Engineering is E-1001. Names number from 1, giving
    // WS-E-001.
    std::snprintf(code, sizeof code, "%s-%04zu", initials_code(vm.department).c_str(), 1001 + i);
    vm.vm_code = code;
    char name[96];
    std::snprintf(name, sizeof name, "WS-%s-%03zu", initials_code(vm.department).c_str(), i + 1);
    vm.name = name;
    char addr[96];
    std::snprintf(addr, sizeof addr, "100.%d.%d.%d", 64 + static_cast<int>(i / 62500 % 64),
                  static_cast<int>(i / 250 % 250), static_cast<int>(1 + i % 250));
    vm.tailscale_address = addr;
    vm.operating_system = rnd.pick(systems);
    vm.agent_version = rnd.pick(agent_versions);
    // The first machines walk through every state so even a small fleet shows all of them.
    if (i < all_statuses.size())
      vm.status = all_statuses[i];
    else {
      // The weights are Online 62%, Offline 10%, Connecting 5%, Reconnecting 4%, AgentStopped 6%,
      // UpdateRequired 6% and Error 7%. Maintenance appears only among the first eight machines.
      auto roll = rnd.below(100);
      vm.status = roll < 62   ? "Online"
                  : roll < 72 ? "Offline"
                  : roll < 77 ? "Connecting"
                  : roll < 81 ? "Reconnecting"
                  : roll < 87 ? "AgentStopped"
                  : roll < 93 ? "UpdateRequired"
                              : "Error";
    }
    // Gives the machine an older agent version to match its status.
    if (vm.status == "UpdateRequired") vm.agent_version = "3.6.0";
    bool reporting = vm.status == "Online" || vm.status == "Reconnecting" || vm.status == "UpdateRequired";
    // Indexes 1 to 4 take the four capture states in turn, whatever their status. Any other
    // reporting machine is Capturing 80% of the time and otherwise PausedLocked or Starting with
    // equal odds. Index 0 gets a capture state only if it is reporting.
    if (i < capture_states.size() + 1 && i >= 1)
      vm.capture_state = capture_states[i - 1];  // every capture state near the top
    else if (reporting)
      vm.capture_state = rnd.chance(80)   ? std::optional<std::string>{"Capturing"}
                         : rnd.chance(50) ? std::optional<std::string>{"PausedLocked"}
                                          : std::optional<std::string>{"Starting"};
    if (vm.capture_state == "CaptureFailed")
      vm.capture_detail = "Desktop duplication is unavailable: the session is on the secure desktop.";
    else if (vm.capture_state == "PausedLocked")
      vm.capture_detail = "The workstation is locked.";
    // Every ninth machine from index 4 reports no load even when it is reporting. Loads are whole
    // draws in tenths, so a draw of 425 becomes 42.5.
    if (reporting && !(i % 9 == 4)) {
      vm.cpu_percent = static_cast<double>(rnd.range(30, 990)) / 10.0;
      vm.memory_percent = static_cast<double>(rnd.range(200, 960)) / 10.0;
    }
    // Machines that are Online or Connecting were seen seconds ago. The rest were seen between 5
    // minutes and 9 days ago, except indexes 7, 20, 33 and so on, which were never seen.
    if (vm.status == "Online" || vm.status == "Connecting")
      vm.last_seen = now - seconds(rnd.range(1, 50));
    else if (i % 13 == 7)
      vm.last_seen = std::nullopt;  // never seen
    else
      vm.last_seen = now - minutes(rnd.range(5, 60 * 24 * 9));
    // Indexes 3, 14, 25 and so on get an empty display list, unlike indexes 5, 22, 39 and so on,
    // whose list is null. The source resolution is the first display's size, for example
    // 1920x1080.
    int display_count = i % 11 == 3 ? 0 : (rnd.chance(25) ? 2 : 1);
    if (i % 17 == 5)
      vm.displays = std::nullopt;
    else {
      vm.displays = make_displays(rnd, display_count);
      if (!vm.displays->empty())
        vm.source_resolution =
            std::to_string((*vm.displays)[0].width) + "x" + std::to_string((*vm.displays)[0].height);
    }
    // Pending takes precedence when both index rules hold. NotEnrolled is applied after everything
    // else: it forces Offline and clears the live fields but keeps the displays.
    vm.enrollment_state = i % 19 == 6 ? "Pending" : (i % 23 == 9 ? "NotEnrolled" : "Enrolled");
    if (vm.enrollment_state == "NotEnrolled") {
      vm.status = "Offline";
      vm.capture_state.reset();
      vm.capture_detail.reset();
      vm.cpu_percent.reset();
      vm.memory_percent.reset();
      vm.last_seen.reset();
    }
    // Every fifth machine, starting at index 0, gets the second organisation id.
    vm.organization_id = i % 5 == 0 ? std::optional<std::string>{"org-contoso-emea"}
                                    : std::optional<std::string>{"org-contoso"};
    out.push_back(std::move(vm));
  }
  return out;
}

fleet_store::fleet_store(std::uint64_t seed, std::size_t size) : m_seed(seed), m_size(size) { reset(); }

// The new fleet and its texts are built before locking, so readers wait only for the swap. Codes
// for added machines resume after the seeded ones, so 100 machines leave the next number at 1101.
void fleet_store::reset(system_clock::time_point now) {
  auto fresh = generate_fleet(m_seed, m_size, now);
  std::vector<std::string> texts;
  texts.reserve(fresh.size());
  for (const auto& vm : fresh) texts.push_back(record_text(vm));
  std::lock_guard lock{m_mutex};
  m_vms = std::move(fresh);
  m_json = std::move(texts);
  m_next_number = 1001 + m_vms.size();
}

vm_page fleet_store::page(int page, int page_size) const {
  std::lock_guard lock{m_mutex};
  vm_page out;
  out.page = page;
  out.page_size = page_size;
  out.total_count = m_vms.size();
  if (page < 1 || page_size < 1) return out;
  // Pages count from 1, so page 2 with size 25 covers indexes 25 to 49. An out-of-range page
  // returns no items but still reports the total.
  std::size_t start = static_cast<std::size_t>(page - 1) * static_cast<std::size_t>(page_size);
  if (start >= m_vms.size()) return out;
  std::size_t end = std::min(m_vms.size(), start + static_cast<std::size_t>(page_size));
  out.items.assign(m_vms.begin() + static_cast<std::ptrdiff_t>(start),
                   m_vms.begin() + static_cast<std::ptrdiff_t>(end));
  return out;
}

fleet_store::json_page fleet_store::page_json(int page, int page_size) const {
  std::lock_guard lock{m_mutex};
  json_page out;
  out.total_count = m_vms.size();
  out.items = "[";
  if (page >= 1 && page_size >= 1) {
    std::size_t start = static_cast<std::size_t>(page - 1) * static_cast<std::size_t>(page_size);
    // A start past the end sets end equal to start, which gives "[]" and a count of 0.
    std::size_t end =
        start >= m_json.size() ? start : std::min(m_json.size(), start + static_cast<std::size_t>(page_size));
    // Two brackets, plus each text, plus one comma per entry (one more than needed), so the string
    // is allocated only once.
    std::size_t bytes = 2;
    for (std::size_t i = start; i < end; ++i) bytes += m_json[i].size() + 1;
    out.items.reserve(bytes);
    for (std::size_t i = start; i < end; ++i) {
      if (i != start) out.items += ',';
      out.items += m_json[i];
    }
    out.count = end > start ? end - start : 0;
  }
  out.items += ']';
  return out;
}

std::optional<vm_record> fleet_store::get(const std::string& id) const {
  std::lock_guard lock{m_mutex};
  for (const auto& vm : m_vms)
    if (vm.id == id) return vm;
  return std::nullopt;
}

std::vector<std::string> fleet_store::ids() const {
  std::lock_guard lock{m_mutex};
  std::vector<std::string> out;
  for (const auto& vm : m_vms) out.push_back(vm.id);
  return out;
}

std::vector<vm_record> fleet_store::snapshot() const {
  std::lock_guard lock{m_mutex};
  return m_vms;
}

std::size_t fleet_store::size() const {
  std::lock_guard lock{m_mutex};
  return m_vms.size();
}

std::optional<vm_record> fleet_store::update_status(const std::string& id, const std::string& status,
                                                    std::optional<system_clock::time_point> last_seen) {
  std::lock_guard lock{m_mutex};
  for (auto& vm : m_vms) {
    if (vm.id != id) continue;
    vm.status = status;
    if (last_seen) vm.last_seen = *last_seen;
    // The pointer difference gives the record's index, which keeps its m_json entry in step with
    // the change.
    m_json[static_cast<std::size_t>(&vm - m_vms.data())] = record_text(vm);
    return vm;
  }
  return std::nullopt;
}

std::optional<vm_record> fleet_store::add_if_name_free(vm_record vm) {
  // Names must be unique, compared case-blind over ASCII. The new name is lowered before the lock
  // is taken.
  auto wanted = lower_ascii(vm.name);
  std::lock_guard lock{m_mutex};
  for (const auto& other : m_vms)
    if (lower_ascii(other.name) == wanted) return std::nullopt;
  char code[96];
  // Any vm_code the caller set is replaced. The number only goes up, so a removed machine's code
  // is not handed out again until reset.
  std::snprintf(code, sizeof code, "%s-%04zu", initials_code(vm.department).c_str(), m_next_number++);
  vm.vm_code = code;
  m_json.push_back(record_text(vm));
  m_vms.push_back(std::move(vm));
  return m_vms.back();
}

bool fleet_store::remove(const std::string& id) {
  std::lock_guard lock{m_mutex};
  for (std::size_t i = 0; i < m_vms.size(); ++i) {
    if (m_vms[i].id != id) continue;
    m_vms.erase(m_vms.begin() + static_cast<std::ptrdiff_t>(i));
    // Both vectors lose the same index, so they stay aligned.
    m_json.erase(m_json.begin() + static_cast<std::ptrdiff_t>(i));
    return true;
  }
  return false;
}

std::optional<vm_record> fleet_store::set_employee_account(const std::string& id,
                                                           std::optional<std::string> account_id,
                                                           std::optional<std::string> employee_name) {
  std::lock_guard lock{m_mutex};
  for (auto& vm : m_vms) {
    if (vm.id != id) continue;
    // A null account unbinds the machine. The account id is not part of the wire form, so m_json
    // is rewritten only when the name changes.
    vm.employee_account_id = std::move(account_id);
    if (employee_name) {
      vm.employee_name = std::move(*employee_name);
      m_json[static_cast<std::size_t>(&vm - m_vms.data())] = record_text(vm);
    }
    return vm;
  }
  return std::nullopt;
}

// The position follows the store's order, which shifts when a machine before it is removed.
std::optional<vm_record> fleet_store::at(std::size_t index) const {
  std::lock_guard lock{m_mutex};
  if (index >= m_vms.size()) return std::nullopt;
  return m_vms[index];
}

std::optional<vm_record> fleet_store::bind_employee_if_free(const std::string& id,
                                                            const std::string& account_id) {
  std::lock_guard lock{m_mutex};
  auto it = std::ranges::find(m_vms, id, &vm_record::id);
  // Refuses if the machine is already bound to any account. Checking and setting under one lock
  // stops two concurrent binds from both succeeding.
  if (it == m_vms.end() || it->employee_account_id) return std::nullopt;
  it->employee_account_id = account_id;
  return *it;
}

std::optional<vm_record> fleet_store::find_by_code(const std::string& code) const {
  std::lock_guard lock{m_mutex};
  // Codes match case-blind, so "e-1001" finds E-1001.
  auto wanted = lower_ascii(code);
  auto it =
      std::ranges::find_if(m_vms, [&](const vm_record& vm) { return lower_ascii(vm.vm_code) == wanted; });
  return it == m_vms.end() ? std::nullopt : std::optional<vm_record>{*it};
}

std::optional<vm_record> fleet_store::find_by_employee_account(const std::string& account_id) const {
  std::lock_guard lock{m_mutex};
  // Compares the whole optional, so only a machine bound to exactly this id matches, and the first
  // such machine is returned.
  auto it = std::ranges::find(m_vms, std::optional<std::string>{account_id}, &vm_record::employee_account_id);
  return it == m_vms.end() ? std::nullopt : std::optional<vm_record>{*it};
}
}  // namespace vt::demo
