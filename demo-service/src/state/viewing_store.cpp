/*
 * Keeps viewing sessions and serialises them for the console. Every member function holds the one
 * mutex for its whole body. m_sessions maps each id to its session, and m_order keeps ids in the
 * order they were issued for live_on and all. A session moves from issued to joined, may go to
 * disconnected and back to joined, and ends up ended. The pair ends_at and ending records one
 * pending deadline, which the service polls with due and carries out with end.
 */
#include "state/viewing_store.hpp"

#include "state/fleet_store.hpp"

#include <algorithm>
#include <set>

namespace vt::demo {
using json = nlohmann::json;

// displayId is null when empty. "ending" appears only while a live session has a deadline.
// stopCount counts every stop call, repeats included.
json to_json(const viewing_session& s) {
  json events = json::array();
  for (const auto& e : s.events) events.push_back(e);
  return json{{"viewingSessionId", s.id},
              {"state", s.state},
              {"owner", s.owner},
              {"virtualMachineId", s.vm_id},
              {"machineName", s.machine_name},
              {"displayId", s.display_id.empty() ? json(nullptr) : json(s.display_id)},
              {"quality", s.quality.profile},
              {"connected", s.connection_id.has_value()},
              {"ending", s.ends_at && s.live() ? json(s.ending) : json(nullptr)},
              {"stopReason", s.stop_reason ? json(*s.stop_reason) : json(nullptr)},
              {"stopCount", s.stops.size()},
              {"stops", s.stops},
              {"events", events},
              {"createdUtc", format_utc(s.created)}};
}

std::string refusal_text(viewing_store::refusal r) {
  switch (r) {
  case viewing_store::refusal::unknown:
    return "No viewing session has this id.";
  case viewing_store::refusal::other_owner:
    return "This viewing session belongs to another administrator.";
  case viewing_store::refusal::bad_token:
    return "The viewing ticket is not valid for this session.";
  case viewing_store::refusal::ended:
    return "This viewing session has ended.";
  case viewing_store::refusal::expired:
    return "The viewing ticket has expired. Request a new one.";
  case viewing_store::refusal::already_joined:
    return "This viewing ticket has already been used.";
  case viewing_store::refusal::no_previous:
    return "This viewing session was never joined, so it cannot be rejoined.";
  case viewing_store::refusal::refused:
    return "The service refused to rejoin this viewing session.";
  }
  // Reached only for a value that no case names.
  return "The viewing session cannot be joined.";
}

// ICE servers go back to the last default rather than to empty. m_sessions and m_order are cleared
// together so every id in m_order stays a key of m_sessions.
void viewing_store::reset() {
  std::lock_guard lock{m_mutex};
  m_timing = {};
  m_permissions.clear();
  m_ice = m_default_ice;
  m_refuse_rejoin = false;
  m_sessions.clear();
  m_order.clear();
}

viewing_timing viewing_store::timing() const {
  std::lock_guard lock{m_mutex};
  return m_timing;
}

void viewing_store::set_timing(viewing_timing t) {
  std::lock_guard lock{m_mutex};
  m_timing = t;
}

// A machine without stored permissions gets the all-true defaults.
viewing_permissions viewing_store::permissions_of(const std::string& vm_id) const {
  std::lock_guard lock{m_mutex};
  auto it = m_permissions.find(vm_id);
  return it == m_permissions.end() ? viewing_permissions{} : it->second;
}

void viewing_store::set_permissions(const std::string& vm_id, viewing_permissions p) {
  std::lock_guard lock{m_mutex};
  m_permissions[vm_id] = p;
}

std::optional<json> viewing_store::ice_servers() const {
  std::lock_guard lock{m_mutex};
  return m_ice;
}

void viewing_store::set_ice_servers(std::optional<json> servers) {
  std::lock_guard lock{m_mutex};
  m_ice = std::move(servers);
}

void viewing_store::set_default_ice_servers(json servers) {
  std::lock_guard lock{m_mutex};
  // Sets both the default and the current list, so a later reset returns to this one.
  m_default_ice = servers;
  m_ice = std::move(servers);
}

// Example with the default timing: issued at t, an older live session of the same owner and
// machine ends at t+10s unless its deadline is already sooner, and the new one expires as
// NeverJoined at t+60s.
viewing_store::issued viewing_store::issue(viewing_session draft, time_point now) {
  std::lock_guard lock{m_mutex};
  issued out;
  for (auto& [id, s] : m_sessions) {
    if (!s.live() || s.owner != draft.owner || s.vm_id != draft.vm_id) continue;
    auto when = now + m_timing.replaced_grace;
    // A deadline already closer stays.
    if (!s.ends_at || *s.ends_at > when) {
      s.ends_at = when;
      s.ending = "Replaced";
    }
    out.replaced.push_back(id);
  }
  draft.state = "issued";
  draft.token_expires = now + m_timing.join_window;
  draft.ends_at = draft.token_expires;
  draft.ending = "NeverJoined";
  m_order.push_back(draft.id);
  out.session = m_sessions.insert_or_assign(draft.id, std::move(draft)).first->second;
  return out;
}

// The checks run in a fixed order, so a wrong token is reported before an ended or already-joined
// session. At exactly token_expires the join is still accepted.
std::optional<viewing_store::refusal> viewing_store::join(const std::string& sid,
                                                          const std::string& token_hash,
                                                          const std::string& subject,
                                                          const std::string& connection_id, time_point now) {
  std::lock_guard lock{m_mutex};
  auto it = m_sessions.find(sid);
  if (it == m_sessions.end()) return refusal::unknown;
  auto& s = it->second;
  if (s.owner != subject) return refusal::other_owner;
  if (s.token_hash != token_hash) return refusal::bad_token;
  if (!s.live()) return refusal::ended;
  if (s.ever_joined) return refusal::already_joined;
  if (now > s.token_expires) return refusal::expired;
  s.state = "joined";
  s.ever_joined = true;
  s.connection_id = connection_id;
  // Only the NeverJoined deadline is cancelled. A Replaced deadline set while the session was
  // still issued stays, so the session still ends.
  if (s.ending == "NeverJoined") {
    s.ends_at.reset();
    s.ending.clear();
  }
  return std::nullopt;
}

std::optional<viewing_store::refusal>
viewing_store::rejoin(const std::string& sid, const std::string& subject, const std::string& connection_id) {
  std::lock_guard lock{m_mutex};
  auto it = m_sessions.find(sid);
  if (it == m_sessions.end()) return refusal::unknown;
  auto& s = it->second;
  if (s.owner != subject) return refusal::other_owner;
  if (!s.live()) return refusal::ended;
  if (!s.ever_joined) return refusal::no_previous;
  if (m_refuse_rejoin) {
    m_refuse_rejoin = false;
    return refusal::refused;
  }
  s.state = "joined";
  s.connection_id = connection_id;
  // A Replaced deadline survives a rejoin; only the ConnectionLost one is lifted.
  if (s.ending == "ConnectionLost") {
    s.ends_at.reset();
    s.ending.clear();
  }
  return std::nullopt;
}

void viewing_store::refuse_next_rejoin() {
  std::lock_guard lock{m_mutex};
  m_refuse_rejoin = true;
}

// Also nullopt when another connection, or none, is bound to the session.
std::optional<viewing_session> viewing_store::bound(const std::string& sid,
                                                    const std::string& connection_id) const {
  std::lock_guard lock{m_mutex};
  auto it = m_sessions.find(sid);
  if (it == m_sessions.end() || !it->second.live() || it->second.connection_id != connection_id)
    return std::nullopt;
  return it->second;
}

// Stops at the first live session bound to the connection, in id order. Its new deadline is now
// plus lost_grace unless a sooner one is already set.
std::optional<viewing_session> viewing_store::connection_left(const std::string& connection_id,
                                                              time_point now) {
  std::lock_guard lock{m_mutex};
  for (auto& [id, s] : m_sessions) {
    if (!s.live() || s.connection_id != connection_id) continue;
    s.connection_id.reset();
    s.state = "disconnected";
    auto when = now + m_timing.lost_grace;
    if (!s.ends_at || *s.ends_at > when) {
      s.ends_at = when;
      s.ending = "ConnectionLost";
    }
    return s;
  }
  return std::nullopt;
}

std::optional<viewing_session> viewing_store::find(const std::string& sid) const {
  std::lock_guard lock{m_mutex};
  auto it = m_sessions.find(sid);
  if (it == m_sessions.end()) return std::nullopt;
  return it->second;
}

namespace {
// The bound connection is copied out before it is cleared, so the service can still tell it the
// session ended. `session` is then set to the ended state.
ended_session finish(viewing_session& s, const std::string& reason) {
  ended_session out{s, s.connection_id};
  s.state = "ended";
  s.stop_reason = reason;
  s.connection_id.reset();
  s.ends_at.reset();
  out.session = s;
  return out;
}
}  // namespace

// A non-owner's call records nothing. The owner's reason is recorded even on an ended session, so
// repeated stops are counted.
viewing_store::stop_outcome viewing_store::stop(const std::string& sid, const std::string& subject,
                                                const std::string& reason) {
  std::lock_guard lock{m_mutex};
  auto it = m_sessions.find(sid);
  if (it == m_sessions.end()) return {stop_result::unknown, std::nullopt};
  auto& s = it->second;
  if (s.owner != subject) return {stop_result::other_owner, std::nullopt};
  s.stops.push_back(reason);
  if (!s.live()) return {stop_result::already_ended, std::nullopt};
  return {stop_result::stopped, finish(s, reason)};
}

// Unknown or already ended gives nullopt, so a late timer cannot end a session twice.
std::optional<ended_session> viewing_store::end(const std::string& sid, const std::string& reason) {
  std::lock_guard lock{m_mutex};
  auto it = m_sessions.find(sid);
  if (it == m_sessions.end() || !it->second.live()) return std::nullopt;
  return finish(it->second, reason);
}

// A deadline equal to `now` already counts as due.
std::optional<std::string> viewing_store::due(const std::string& sid, time_point now) const {
  std::lock_guard lock{m_mutex};
  auto it = m_sessions.find(sid);
  if (it == m_sessions.end() || !it->second.live() || !it->second.ends_at || *it->second.ends_at > now)
    return std::nullopt;
  return it->second.ending;
}

// No liveness check here, so ended sessions still take events.
viewing_store::owned_result viewing_store::add_event(const std::string& sid, const std::string& subject,
                                                     json event) {
  std::lock_guard lock{m_mutex};
  auto it = m_sessions.find(sid);
  if (it == m_sessions.end()) return owned_result::unknown;
  if (it->second.owner != subject) return owned_result::other_owner;
  // Events arrive also for a session being replaced (a display change logs against the old one).
  it->second.events.push_back(std::move(event));
  return owned_result::ok;
}

viewing_store::owned_result viewing_store::set_quality(const std::string& sid, const std::string& subject,
                                                       const stream_quality& q, stream_quality* previous) {
  std::lock_guard lock{m_mutex};
  auto it = m_sessions.find(sid);
  if (it == m_sessions.end()) return owned_result::unknown;
  auto& s = it->second;
  if (s.owner != subject) return owned_result::other_owner;
  // `previous` may be null, and it is left untouched on any refusal.
  if (!s.live()) return owned_result::ended;
  if (previous) *previous = s.quality;
  s.quality = q;
  return owned_result::ok;
}

// at() relies on every id in m_order being in m_sessions, which issue and reset keep true.
std::vector<std::string> viewing_store::live_on(const std::string& vm_id) const {
  std::lock_guard lock{m_mutex};
  std::vector<std::string> out;
  for (const auto& id : m_order)
    if (auto& s = m_sessions.at(id); s.live() && s.vm_id == vm_id) out.push_back(id);
  return out;
}

// Counts distinct owners, so two live sessions of one administrator count as one viewer.
int viewing_store::viewers_of(const std::string& vm_id) const {
  std::lock_guard lock{m_mutex};
  std::set<std::string> owners;
  for (const auto& [_, s] : m_sessions)
    if (s.live() && s.vm_id == vm_id) owners.insert(s.owner);
  return static_cast<int>(owners.size());
}

// Gives the bound connection of each live session, in session id order.
std::vector<std::string> viewing_store::live_connections() const {
  std::lock_guard lock{m_mutex};
  std::vector<std::string> out;
  for (const auto& [_, s] : m_sessions)
    if (s.live() && s.connection_id) out.push_back(*s.connection_id);
  return out;
}

// Ended sessions are included.
std::vector<viewing_session> viewing_store::all() const {
  std::lock_guard lock{m_mutex};
  std::vector<viewing_session> out;
  for (const auto& id : m_order) out.push_back(m_sessions.at(id));
  return out;
}
}  // namespace vt::demo
