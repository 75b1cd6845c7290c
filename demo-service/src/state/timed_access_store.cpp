/*
 * Keeps time-limit rules for websites and apps, fleet-wide or for one machine, and how much of
 * each allowance a machine has used. Use is settled lazily, not ticked by a timer: it is the
 * stored seconds plus a simulated share of the time since the last settlement while the machine is
 * online. Readers go through in_force to find the applicable rules, then usage_of to renew ended
 * periods and note online changes, then read_use to get seconds.
 */
#include "state/timed_access_store.hpp"

#include "http/character_count.hpp"
#include "state/eastern_day.hpp"
#include "state/lower_ascii.hpp"

#include <algorithm>

namespace vt::demo {
using namespace std::chrono;

namespace {
constexpr std::size_t longest_target = 253;  // a host name's limit; application names fit too
constexpr std::size_t longest_label = 100;

bool daily(const time_limit_rule& r) { return r.repeat == "Daily"; }

// Minutes become 64-bit seconds: a 600-minute rule gives 36000.
std::int64_t allowance_of(const time_limit_rule& r) { return std::int64_t{r.allowance_minutes} * 60; }

bool same_subject(const time_limit_rule& a, const time_limit_rule& b) {
  return a.kind == b.kind && lower_ascii(a.target) == lower_ascii(b.target);
}
}  // namespace

// Answers the first problem in the order checked, or nothing when the fields are acceptable.
// Lengths are what count_characters answers, and text it cannot count is refused.
std::optional<std::string> field_problem(const time_limit_fields& f) {
  if (f.kind != "Website" && f.kind != "App") return "kind must be Website or App.";
  if (f.repeat != "Daily" && f.repeat != "Once") return "repeat must be Daily or Once.";
  auto target_length = count_characters(f.target);
  if (f.target.empty() || !target_length) return "target must name a website or an app.";
  if (*target_length > longest_target) return "target may have at most 253 characters.";
  if (f.label) {
    auto label_length = count_characters(*f.label);
    if (!label_length) return "label must be UTF-8 text.";
    if (*label_length > longest_label) return "label may have at most 100 characters.";
  }
  // The allowance range depends on repeat: 1441 minutes is refused for a daily rule but accepted
  // for a one-time rule.
  if (f.repeat == "Daily" && (f.allowance_minutes < 1 || f.allowance_minutes > longest_daily_minutes))
    return "allowanceMinutes must be a whole number from 1 to 1440 for a daily limit.";
  if (f.repeat == "Once" && (f.allowance_minutes < 1 || f.allowance_minutes > longest_once_minutes))
    return "allowanceMinutes must be a whole number from 1 to 43200 for a one-time limit.";
  return std::nullopt;
}

void timed_access_store::reset(const std::vector<vm_record>& fleet, system_clock::time_point now) {
  std::lock_guard lock{m_mutex};
  // The id generator is reseeded, so each reset hands out the same rule ids in the same order.
  m_ids = seeded_random{m_seed ^ 0x54494d45ull};
  m_rules.clear();
  m_usage.clear();
  auto seed_rule = [&](std::optional<std::string> vm, const char* kind, const char* target,
                       std::optional<std::string> label, int minutes, const char* repeat, bool enabled) {
    time_limit_rule r;
    // The cast assigns only the shared fields; id and counting_from are set next.
    static_cast<time_limit_fields&>(r) = {std::move(vm), kind,   target, std::move(label),
                                          minutes,       repeat, enabled};
    r.id = m_ids.uuid();
    r.counting_from = now;
    m_rules.push_back(r);
    return r;
  };
  // Used so far, from `now`; the simulated use goes on from there.
  auto seed_use = [&](const vm_record& vm, const time_limit_rule& r, int percent) {
    usage u;
    u.since = now;
    // A percentage of the allowance: 40 % of a 90-minute rule is 5400 * 40 / 100 = 2160 seconds.
    u.used = allowance_of(r) * percent / 100;
    u.in_use = vm.status == "Online";
    // Only daily rules get a period end, which is the end of the current Eastern day. A one-time
    // rule's use never renews.
    if (daily(r)) u.period_end = eastern_day_of(now).end;
    m_usage[{vm.id, r.id}] = u;
  };
  auto youtube = seed_rule(std::nullopt, "Website", "www.youtube.com", "YouTube", 60, "Daily", true);
  auto steam = seed_rule(std::nullopt, "App", "steam", "Steam", 600, "Once", true);
  seed_rule(std::nullopt, "Website", "www.facebook.com", "Facebook", 30, "Daily", false);
  // With fewer than three machines, only the three fleet-wide rules are seeded.
  if (fleet.size() < 3) return;
  // The first machine replaces the YouTube limit with its own and has used up Spotify;
  // the second is close to its Gmail limit; the third has a one-time limit that is off and
  // has used up the one-time Steam limit for every machine.
  auto own_youtube = seed_rule(fleet[0].id, "Website", "www.youtube.com", "YouTube", 90, "Daily", true);
  auto spotify = seed_rule(fleet[0].id, "App", "spotify", "Spotify", 45, "Daily", true);
  auto gmail = seed_rule(fleet[1].id, "Website", "mail.google.com", "Gmail", 120, "Daily", true);
  seed_rule(fleet[2].id, "App", "discord", "Discord", 300, "Once", false);
  seed_use(fleet[0], own_youtube, 40);
  seed_use(fleet[0], spotify, 100);
  seed_use(fleet[0], steam, 25);
  seed_use(fleet[1], gmail, 85);
  seed_use(fleet[1], youtube, 60);
  seed_use(fleet[2], steam, 100);
}

std::vector<time_limit_rule> timed_access_store::rules() const {
  std::lock_guard lock{m_mutex};
  return m_rules;
}

std::optional<time_limit_rule> timed_access_store::rule(const std::string& id) const {
  std::lock_guard lock{m_mutex};
  auto it = std::ranges::find(m_rules, id, &time_limit_rule::id);
  if (it == m_rules.end()) return std::nullopt;
  return *it;
}

// The fields are stored as given, with a fresh id and counting from now.
time_limit_rule timed_access_store::add(time_limit_fields f, system_clock::time_point now) {
  std::lock_guard lock{m_mutex};
  time_limit_rule r;
  static_cast<time_limit_fields&>(r) = std::move(f);
  r.id = m_ids.uuid();
  r.counting_from = now;
  m_rules.push_back(r);
  return r;
}

std::expected<time_limit_rule, rule_refusal> timed_access_store::update(const std::string& id,
                                                                        std::int64_t version,
                                                                        time_limit_fields f,
                                                                        system_clock::time_point now) {
  std::lock_guard lock{m_mutex};
  auto it = std::ranges::find(m_rules, id, &time_limit_rule::id);
  if (it == m_rules.end()) return std::unexpected(rule_refusal::unknown_rule);
  // The caller sends the version it read. If another update has moved it, say from 3 to 4, the
  // call is refused as stale and nothing changes.
  if (it->version != version) return std::unexpected(rule_refusal::stale_version);
  // Use is settled under the old fields first, so a new allowance or turning the rule off does not
  // reach back over time already spent.
  settle(id, now);
  bool new_period_kind = it->repeat != f.repeat;
  static_cast<time_limit_fields&>(*it) = std::move(f);
  ++it->version;
  if (new_period_kind) {
    // What was used under the other kind of period does not carry over.
    std::erase_if(m_usage, [&](const auto& entry) { return entry.first.second == id; });
    it->counting_from = now;
  }
  return *it;
}

bool timed_access_store::remove(const std::string& id) {
  std::lock_guard lock{m_mutex};
  // Every machine's usage under the rule goes too; the result is true only when a rule was
  // removed.
  auto removed = std::erase_if(m_rules, [&](const time_limit_rule& r) { return r.id == id; });
  std::erase_if(m_usage, [&](const auto& entry) { return entry.first.second == id; });
  return removed > 0;
}

bool timed_access_store::restart(const std::string& id, system_clock::time_point now) {
  std::lock_guard lock{m_mutex};
  auto it = std::ranges::find(m_rules, id, &time_limit_rule::id);
  if (it == m_rules.end()) return false;
  // With the records gone, the next read starts each machine at zero from now.
  std::erase_if(m_usage, [&](const auto& entry) { return entry.first.second == id; });
  it->counting_from = now;
  return true;
}

// Callers hold the lock; the pointers into m_rules stay valid only until m_rules changes. The
// machine's own rules come first, then each fleet-wide rule that none of them replaces.
std::vector<const time_limit_rule*> timed_access_store::in_force(const std::string& vm_id) const {
  std::vector<const time_limit_rule*> out;
  for (const auto& r : m_rules)
    if (r.vm_id == vm_id) out.push_back(&r);
  auto own_count = out.size();
  for (const auto& r : m_rules) {
    if (r.vm_id) continue;
    // Only the machine's own rules, the first own_count entries, can replace a fleet-wide rule, so
    // two fleet-wide rules for one subject are both kept.
    bool replaced = std::any_of(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(own_count),
                                [&](const time_limit_rule* own) { return same_subject(*own, r); });
    if (!replaced) out.push_back(&r);
  }
  return out;
}

namespace {
struct use_reading {
  std::int64_t allowance;
  std::int64_t used;
};
}  // namespace

// Seconds used at `now`: what was settled, plus the simulated share of the clock while
// the machine is connected and the rule on, never beyond the period's allowance.
static use_reading read_use(const auto& u, const time_limit_rule& rule, system_clock::time_point now) {
  // Added time raises the allowance for the current period.
  std::int64_t allowance = allowance_of(rule) + u.extra;
  std::int64_t used = u.used;
  // Time counts only while the rule is on, the machine online and use not pinned by set_used;
  // elapsed seconds are divided by simulated_use_share.
  if (rule.enabled && u.in_use && !u.paused && now > u.since)
    used += duration_cast<seconds>(now - u.since).count() / simulated_use_share;
  // The result stays within 0 to allowance: a 1800-second allowance plus 600 extra gives 2400, and
  // a raw 2500 reads as 2400.
  return {allowance, std::clamp<std::int64_t>(used, 0, allowance)};
}

timed_access_store::usage& timed_access_store::usage_of(const vm_record& vm, const time_limit_rule& rule,
                                                        system_clock::time_point now) {
  auto fresh = [&] {
    usage u;
    // A fresh record starts at counting_from, or for a daily rule at the later of that and the
    // start of the current Eastern day. It starts with nothing used, so time since that start
    // counts on the first read.
    u.since = rule.counting_from;
    if (daily(rule)) {
      auto day = eastern_day_of(now);
      u.since = std::max(u.since, day.start);
      u.period_end = day.end;
    }
    u.in_use = vm.status == "Online";
    return u;
  };
  auto [it, added] = m_usage.try_emplace({vm.id, rule.id});
  auto& u = it->second;
  // A record whose daily period has ended is replaced entirely, which drops its used seconds,
  // extra time and pause.
  if (added || (u.period_end && now >= *u.period_end)) {
    u = fresh();
    return u;
  }
  bool in_use = vm.status == "Online";
  // On a change of online state, time so far is folded in under the old state, so an offline
  // stretch adds nothing.
  if (u.in_use != in_use) {
    u.used = read_use(u, rule, now).used;
    u.since = now;
    u.in_use = in_use;
  }
  return u;
}

// Caller holds the lock. Records whose period has ended are skipped, because usage_of replaces
// them anyway.
void timed_access_store::settle(const std::string& rule_id, system_clock::time_point now) {
  auto it = std::ranges::find(m_rules, rule_id, &time_limit_rule::id);
  if (it == m_rules.end()) return;
  for (auto& [key, u] : m_usage) {
    if (key.second != rule_id || (u.period_end && now >= *u.period_end)) continue;
    u.used = read_use(u, *it, now).used;
    u.since = now;
  }
}

std::vector<time_limit_status> timed_access_store::statuses(const vm_record& vm,
                                                            system_clock::time_point now) {
  std::lock_guard lock{m_mutex};
  std::vector<time_limit_status> out;
  for (const auto* rule : in_force(vm.id)) {
    const auto& u = usage_of(vm, *rule, now);
    auto reading = read_use(u, *rule, now);
    time_limit_status s;
    s.rule = *rule;
    s.allowance_seconds = reading.allowance;
    s.seconds_used = reading.used;
    s.remaining_seconds = reading.allowance - reading.used;
    // Use is clamped, so remaining never drops below zero. A rule is exhausted exactly when it is
    // on and remaining is 0; a disabled rule is never exhausted.
    s.exhausted = rule->enabled && s.remaining_seconds <= 0;
    s.period_ends = u.period_end;
    out.push_back(std::move(s));
  }
  return out;
}

bool timed_access_store::add_time(const vm_record& vm, const std::string& rule_id, int minutes,
                                  system_clock::time_point now) {
  std::lock_guard lock{m_mutex};
  // Only a rule in force for the machine can be extended, so a fleet-wide rule shadowed by the
  // machine's own answers false.
  for (const auto* rule : in_force(vm.id)) {
    if (rule->id != rule_id) continue;
    auto& u = usage_of(vm, *rule, now);
    // Settling first clamps use at the old allowance. A 1800-second rule used up while still
    // counting gets exactly 600 seconds back from 10 more minutes.
    u.used = read_use(u, *rule, now).used;
    u.since = now;
    u.extra += std::int64_t{minutes} * 60;
    return true;
  }
  return false;
}

bool timed_access_store::set_used(const vm_record& vm, const std::string& rule_id, std::int64_t seconds,
                                  system_clock::time_point now) {
  std::lock_guard lock{m_mutex};
  for (const auto* rule : in_force(vm.id)) {
    if (rule->id != rule_id) continue;
    auto& u = usage_of(vm, *rule, now);
    u.used = seconds;
    u.since = now;
    // The pause stops counting until the record is replaced by a new period, a restart or a change
    // of repeat. A value above the allowance reads as fully used.
    u.paused = true;
    return true;
  }
  return false;
}

void timed_access_store::forget(const std::string& vm_id) {
  std::lock_guard lock{m_mutex};
  // Only the machine's own rules are removed. Fleet-wide rules stay, but the machine's usage under
  // them is dropped.
  std::erase_if(m_rules, [&](const time_limit_rule& r) { return r.vm_id == vm_id; });
  std::erase_if(m_usage, [&](const auto& entry) { return entry.first.first == vm_id; });
}
}  // namespace vt::demo
