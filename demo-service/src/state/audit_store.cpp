/*
 * Keeps the audit log: reset builds a week of seeded events for a fleet and its administrators,
 * and append inserts live events. Events stay sorted oldest first, and m_haystacks holds one
 * lowercase search text per event at the same index, so every change must update both vectors in
 * step. query walks the log from newest to oldest, filtering and paging in one pass. Event ids
 * come from seeded generators, so the same seed and the same sequence of calls give the same ids.
 * One mutex guards events, haystacks and the append counter.
 */
#include "state/audit_store.hpp"
#include "state/lower_ascii.hpp"

#include "state/seeded_random.hpp"

#include <algorithm>
#include <numeric>

namespace vt::demo {
namespace {
using namespace std::chrono;
using json = nlohmann::json;

// What a search looks through: the type, the outcome, the address and the details.
std::string haystack_of(const audit_event& e) {
  // Fields are joined with newlines, so a search without a newline matches within one field and
  // not across a boundary. Missing address or details add empty text.
  return lower_ascii(e.event_type + "\n" + e.result + "\n" + e.source_address.value_or("") + "\n" +
                     e.metadata.value_or(""));
}

// Documentation addresses for the administrators' computers.
const std::vector<std::string> admin_addresses = {"203.0.113.10", "198.51.100.24", "192.0.2.55",
                                                  "203.0.113.77", "198.51.100.131"};
const std::vector<std::string> qualities = {"Low", "Balanced", "High", "Native"};
const std::vector<std::string> policy_changes = {
    "Monitoring policy: screenshot interval 60 s → 30 s", "Monitoring policy: recording enabled",
    "Monitoring policy: website filter set to Strict", "Monitoring policy: idle threshold 5 min → 10 min",
    "Monitoring policy: USB storage blocked"};
}  // namespace

json to_json(const audit_event& e) {
  auto opt = [](const std::optional<std::string>& v) { return v ? json(*v) : json(nullptr); };
  return json{{"id", e.id},
              {"utcTimestamp", format_utc(e.when)},
              {"eventType", e.event_type},
              {"actorId", opt(e.actor_id)},
              {"vmId", opt(e.vm_id)},
              {"sourceAddress", opt(e.source_address)},
              {"result", e.result},
              {"metadata", opt(e.metadata)}};
}

void audit_store::reset(const std::vector<vm_record>& fleet, const std::vector<std::string>& admin_ids,
                        system_clock::time_point now) {
  // A seed distinct from other stores, so the audit draws do not repeat another store's sequence.
  seeded_random rnd{m_seed ^ 0x61756469745f6c67ull};
  std::vector<audit_event> events;
  events.reserve(fleet.size() * 6 + admin_ids.size() * 12);
  // Between one minute and seven days before `now`.
  auto in_last_week = [&] { return now - seconds{rnd.range(60, 7 * 24 * 3600)}; };
  // With no administrators the index is 0 and admin_of yields no actor, so events are still
  // produced without one.
  auto admin_index = [&] { return admin_ids.empty() ? 0 : rnd.below(admin_ids.size()); };
  auto add = [&](system_clock::time_point when, std::string type, std::optional<std::string> actor,
                 std::optional<std::string> vm, std::optional<std::string> address, std::string result,
                 std::optional<std::string> metadata = std::nullopt) {
    events.push_back({rnd.uuid(), when, std::move(type), std::move(actor), std::move(vm), std::move(address),
                      std::move(result), std::move(metadata)});
  };
  auto admin_of = [&](std::size_t k) -> std::optional<std::string> {
    if (admin_ids.empty()) return std::nullopt;
    return admin_ids[k];
  };
  // Cycles through the address list, so each administrator index keeps the same address for all
  // its events.
  auto address_of = [&](std::size_t k) { return admin_addresses[k % admin_addresses.size()]; };

  for (const auto& vm : fleet) {
    if (vm.enrollment_state == "NotEnrolled") {
      // Registered, never enrolled: only the token that was never redeemed.
      auto k = admin_index();
      add(in_last_week(), "EnrollmentTokenGenerated", admin_of(k), vm.id, address_of(k), "Success");
      continue;
    }
    // A handful of events per enrolled machine; the switch below picks each one's kind, with live
    // views taking two of the seven outcomes.
    int count = rnd.range(2, 5);
    for (int n = 0; n < count; ++n) {
      auto when = in_last_week();
      auto k = admin_index();
      switch (rnd.below(7)) {
      case 0:
      case 1: {  // a live view: requested, authorised, started and later stopped
        add(when, "StreamRequested", admin_of(k), vm.id, address_of(k), "Success");
        // A denied request ends the live view; no authorise, start or stop follows.
        if (rnd.chance(12)) {
          add(when + seconds{1}, "StreamDenied", admin_of(k), vm.id, address_of(k), "Denied",
              "The employee has not granted consent for remote viewing.");
          break;
        }
        if (rnd.chance(8)) {
          add(when + seconds{30}, "StreamStarted", admin_of(k), vm.id, address_of(k), "Abandoned",
              "The viewer closed the window before the stream began.");
          break;
        }
        add(when + seconds{1}, "StreamAuthorized", admin_of(k), vm.id, address_of(k), "Success");
        add(when + seconds{3}, "StreamStarted", admin_of(k), vm.id, address_of(k), "Success",
            "quality=" + rnd.pick(qualities));
        // Clamped to `now` so a stop never lies in the future for events close to the present.
        add(std::min(now, when + seconds{rnd.range(60, 2400)}), "StreamStopped", admin_of(k), vm.id,
            address_of(k), "Success");
        break;
      }
      case 2:
        add(when, "ConfigurationChanged", admin_of(k), vm.id, address_of(k), "Success",
            rnd.pick(policy_changes));
        break;
      case 3:
        add(when, "QualityChanged", admin_of(k), vm.id, address_of(k), "Success",
            rnd.pick(qualities) + " → " + rnd.pick(qualities));
        break;
      case 4:
        // Agent-side events have no actor and use the machine's own network address.
        add(when, "ConnectionLost", std::nullopt, vm.id, vm.tailscale_address, "Failed",
            "Heartbeat missed for 90 s.");
        add(std::min(now, when + seconds{rnd.range(20, 900)}), "ConnectionRestored", std::nullopt, vm.id,
            vm.tailscale_address, "Success");
        break;
      case 5:
        add(when, "AgentStarted", std::nullopt, vm.id, vm.tailscale_address, "Success",
            "version=" + vm.agent_version);
        break;
      default:
        add(when, "EnrollmentTokenGenerated", admin_of(k), vm.id, address_of(k), "Success");
        break;
      }
    }
    // The latest event explains a machine that is not working.
    auto recent = now - seconds{rnd.range(120, 6 * 3600)};
    if (vm.status == "AgentStopped")
      add(recent, "AgentStopped", std::nullopt, vm.id, vm.tailscale_address, "Success",
          "The monitoring service was stopped on the workstation.");
    else if (vm.status == "UpdateRequired")
      add(recent, "AgentUpdated", std::nullopt, vm.id, vm.tailscale_address, "Failed",
          "Update to 3.9.0 failed: the installer could not replace a file in use.");
    else if (vm.status == "Error")
      add(recent, "ConnectionLost", std::nullopt, vm.id, vm.tailscale_address, "Failed",
          "The agent reported an error and stopped answering.");
  }

  for (std::size_t k = 0; k < admin_ids.size(); ++k) {
    for (int day = 6; day >= 0; --day) {
      // One login per administrator for each of the last seven days, at a time 1 to 600 minutes
      // before that day's equivalent of `now`.
      auto when = now - hours{24 * day} - minutes{rnd.range(1, 600)};
      // A failed attempt, when drawn, sits two minutes before the successful login.
      if (rnd.chance(20))
        add(when - minutes{2}, "AdminLoginFailed", admin_of(k), std::nullopt, address_of(k), "Failed",
            "Wrong password.");
      add(when, "AdminLoginSucceeded", admin_of(k), std::nullopt, address_of(k), "Success");
      if (rnd.chance(50))
        add(std::min(now, when + minutes{rnd.range(20, 400)}), "AdminLogout", admin_of(k), std::nullopt,
            address_of(k), "Success");
    }
  }

  // Sort positions, not the events: each event then moves once instead of log n times
  // (a 5,000-machine fleet has some 30,000 of them).
  std::vector<std::size_t> order(events.size());
  // Sorting the index array keeps events and haystacks built in the same order, so m_haystacks[i]
  // always describes m_events[i].
  std::iota(order.begin(), order.end(), std::size_t{0});
  // Equal times keep their positions' order, as a stable sort would.
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return events[a].when != events[b].when ? events[a].when < events[b].when : a < b;
  });
  std::vector<audit_event> sorted;
  sorted.reserve(events.size());
  std::vector<std::string> hay;
  hay.reserve(events.size());
  for (auto i : order) {
    hay.push_back(haystack_of(events[i]));
    sorted.push_back(std::move(events[i]));
  }
  events = std::move(sorted);
  // Only the swap is done under the lock; building and sorting run outside it.
  std::lock_guard lock{m_mutex};
  m_events = std::move(events);
  m_haystacks = std::move(hay);
  // Restarting the counter makes ids of events appended after a reset repeat for the same seed.
  m_next = 1;
}

audit_event audit_store::append(audit_event e) {
  std::lock_guard lock{m_mutex};
  // Each append gets its own generator from the seed and a counter, so the id depends only on how
  // many events were appended since reset, not on the event.
  seeded_random rnd{m_seed ^ (0x9e3779b97f4a7c15ull * m_next++)};
  e.id = rnd.uuid();
  // An event without a time is stamped with the real system clock, not an injected one.
  if (e.when == system_clock::time_point{}) e.when = system_clock::now();
  // Usually the newest; an event stamped earlier still lands in time order.
  auto pos = std::upper_bound(m_events.begin(), m_events.end(), e.when,
                              [](system_clock::time_point t, const audit_event& x) { return t < x.when; });
  // upper_bound places the event after any with an equal time, keeping insertion order among ties.
  auto at = pos - m_events.begin();
  // The haystack is inserted at the same index as the event to keep the two vectors aligned.
  m_haystacks.insert(m_haystacks.begin() + at, haystack_of(e));
  m_events.insert(pos, e);
  return e;
}

// Matches are counted in total_count; only those after the skipped ones, up to page_size, are
// copied. Page 3 with page size 50 skips 100 matches and returns matches 101 to 150, newest first.
audit_page audit_store::query(const audit_filter& f) const {
  audit_page out;
  // A page below 1 is treated as page 1.
  std::size_t skip =
      static_cast<std::size_t>(std::max(f.page, 1) - 1) * static_cast<std::size_t>(f.page_size);
  std::lock_guard lock{m_mutex};
  for (std::size_t i = m_events.size(); i-- > 0;) {
    const auto& e = m_events[i];
    // Comparing optionals means an event without a machine never matches a machine filter.
    if (f.vm_id && e.vm_id != f.vm_id) continue;
    if (f.actor_id && e.actor_id != f.actor_id) continue;
    if (f.event_type && e.event_type != *f.event_type) continue;
    // Both bounds are inclusive.
    if (f.from && e.when < *f.from) continue;
    if (f.to && e.when > *f.to) continue;
    // An empty search is ignored; otherwise it is matched as given against the lowercase haystack.
    if (f.search && !f.search->empty() && m_haystacks[i].find(*f.search) == std::string::npos) continue;
    if (out.total_count >= skip && out.items.size() < static_cast<std::size_t>(f.page_size))
      out.items.push_back(e);
    ++out.total_count;
  }
  return out;
}

std::size_t audit_store::size() const {
  std::lock_guard lock{m_mutex};
  return m_events.size();
}
}  // namespace vt::demo
