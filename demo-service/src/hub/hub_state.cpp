/*
 * Holds what all hub connections share, each piece under one mutex: pending negotiation tokens,
 * open connections as weak pointers by id, and named groups of connection ids. A connection goes
 * from `negotiate` to `claim`, which consumes the token, then to `join` and finally to `leave`.
 * `send_to`, `broadcast`, `abort` and `drop_all` copy the live peers while holding the lock, then
 * call into them after releasing it. `hub_random_id` makes the ids and tokens from OpenSSL random
 * bytes.
 */
#include "hub/hub_state.hpp"

#include "hub/hub_protocol.hpp"

#include <openssl/rand.h>

#include <array>
#include <stdexcept>

namespace vt::demo {

bool is_administrator_role(std::string_view role) {
  return role == "SuperAdministrator" || role == "Administrator" || role == "ReadOnlyMonitor";
}

std::string hub_random_id() {
  std::array<unsigned char, 16> bytes{};
  // `RAND_bytes` returns 1 on success. Any other result throws instead of handing out a weak id.
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1)
    throw std::runtime_error("no random bytes for a hub connection id");
  static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  // 16 bytes as 22 base64url characters, no padding.
  unsigned bits = 0;
  int held = 0;
  // Bytes are shifted into `bits` six bits at a time. Only the low `held` bits are ever read, so
  // bits shifted off the top of the unsigned do no harm.
  for (auto b : bytes) {
    bits = (bits << 8) | b;
    held += 8;
    while (held >= 6) {
      held -= 6;
      out.push_back(alphabet[(bits >> held) & 0x3f]);
    }
  }
  // 128 bits give 21 full characters plus 2 bits. Those 2 bits are shifted left by 4 to make the
  // 22nd character.
  if (held > 0) out.push_back(alphabet[(bits << (6 - held)) & 0x3f]);
  return out;
}

hub_state::hub_state(std::chrono::seconds negotiation_lifetime)
    : m_negotiation_lifetime(negotiation_lifetime) {}

void hub_state::purge_locked(clock::time_point now) {
  std::erase_if(m_pending, [&](const auto& kv) { return kv.second.expires <= now; });
}

hub_state::negotiation hub_state::negotiate(const hub_principal& user, clock::time_point now) {
  // Both ids are drawn before the lock is taken, so random generation never holds up other
  // callers.
  negotiation n{hub_random_id(), hub_random_id()};
  std::lock_guard lock{m_mutex};
  purge_locked(now);
  m_pending[n.connection_token] = pending{n.connection_id, user, now + m_negotiation_lifetime};
  return n;
}

std::optional<hub_state::claimed> hub_state::claim(std::string_view token, std::string_view subject,
                                                   clock::time_point now, claim_error* error) {
  std::lock_guard lock{m_mutex};
  // Expired tokens are purged first, so a stale token reports `unknown_token`.
  purge_locked(now);
  auto it = m_pending.find(token);
  if (it == m_pending.end()) {
    if (error) *error = claim_error::unknown_token;
    return std::nullopt;
  }
  if (it->second.user.subject != subject) {
    // The token stays reserved for the user it was issued to.
    if (error) *error = claim_error::other_user;
    return std::nullopt;
  }
  claimed c{it->second.connection_id, it->second.user};
  // The token is erased on success, so a second claim with it fails.
  m_pending.erase(it);
  return c;
}

void hub_state::join(const std::shared_ptr<hub_peer>& peer, const hub_principal& user) {
  std::lock_guard lock{m_mutex};
  const auto& id = peer->connection_id();
  // A peer that reuses a connection id replaces the earlier entry.
  m_peers[id] = peer;
  if (is_administrator_role(user.role)) m_groups[std::string{hub_status_group}].insert(id);
}

void hub_state::leave(const std::string& connection_id) {
  std::function<void(const std::string&)> listener;
  {
    std::lock_guard lock{m_mutex};
    // Returns early for an id that is not present, so the listener hears of each connection at
    // most once, whether the session leaves during teardown or in its destructor.
    if (m_peers.erase(connection_id) == 0) return;
    for (auto it = m_groups.begin(); it != m_groups.end();) {
      it->second.erase(connection_id);
      // Groups left empty are erased, so `group_size` and `broadcast` find nothing rather than an
      // empty set.
      it = it->second.empty() ? m_groups.erase(it) : std::next(it);
    }
    listener = m_on_leave;
  }
  if (listener) listener(connection_id);
}

void hub_state::on_leave(std::function<void(const std::string&)> listener) {
  std::lock_guard lock{m_mutex};
  m_on_leave = std::move(listener);
}

bool hub_state::send_to(const std::string& connection_id, std::string_view target,
                        const nlohmann::json& arguments) {
  std::shared_ptr<hub_peer> peer;
  {
    std::lock_guard lock{m_mutex};
    // The weak pointer fails to lock once the session has been destroyed. The connection then
    // counts as not open.
    if (auto it = m_peers.find(connection_id); it != m_peers.end()) peer = it->second.lock();
  }
  if (!peer) return false;
  peer->send(std::make_shared<const std::string>(hub_invocation_record(target, arguments)));
  return true;
}

bool hub_state::abort(const std::string& connection_id) {
  std::shared_ptr<hub_peer> peer;
  {
    std::lock_guard lock{m_mutex};
    if (auto it = m_peers.find(connection_id); it != m_peers.end()) peer = it->second.lock();
  }
  if (!peer) return false;
  peer->abort();
  return true;
}

void hub_state::add_to_group(const std::string& connection_id, const std::string& group) {
  std::lock_guard lock{m_mutex};
  if (m_peers.contains(connection_id)) m_groups[group].insert(connection_id);
}

void hub_state::remove_from_group(const std::string& connection_id, const std::string& group) {
  std::lock_guard lock{m_mutex};
  auto it = m_groups.find(group);
  if (it == m_groups.end()) return;
  it->second.erase(connection_id);
  if (it->second.empty()) m_groups.erase(it);
}

std::vector<std::shared_ptr<hub_peer>> hub_state::live_peers_locked(const std::set<std::string>* only) const {
  std::vector<std::shared_ptr<hub_peer>> out;
  auto add = [&](const std::string& id) {
    auto it = m_peers.find(id);
    if (it == m_peers.end()) return;
    // Ids whose session has already gone are skipped rather than erased. Only `leave` removes
    // them.
    if (auto p = it->second.lock()) out.push_back(std::move(p));
  };
  if (only) {
    for (const auto& id : *only) add(id);
  } else {
    for (const auto& [id, _] : m_peers) add(id);
  }
  return out;
}

std::size_t hub_state::broadcast(std::string_view group, std::string_view target,
                                 const nlohmann::json& arguments) {
  // One shared record for every receiver.
  auto record = std::make_shared<const std::string>(hub_invocation_record(target, arguments));
  std::vector<std::shared_ptr<hub_peer>> receivers;
  {
    std::lock_guard lock{m_mutex};
    auto it = m_groups.find(group);
    // An unknown or empty group sends nothing and returns 0.
    if (it == m_groups.end()) return 0;
    receivers = live_peers_locked(&it->second);
  }
  for (const auto& p : receivers) p->send(record);
  return receivers.size();
}

std::size_t hub_state::drop_all() {
  std::vector<std::shared_ptr<hub_peer>> all;
  {
    std::lock_guard lock{m_mutex};
    all = live_peers_locked(nullptr);
  }
  for (const auto& p : all) p->abort();
  return all.size();
}

void hub_state::refuse_until(clock::time_point until) {
  std::lock_guard lock{m_mutex};
  m_refuse_until = until;
}

bool hub_state::refusing(clock::time_point now) const {
  std::lock_guard lock{m_mutex};
  // `m_refuse_until` starts at the clock's epoch, so nothing is refused until `refuse_until` is
  // called.
  return now < m_refuse_until;
}

std::size_t hub_state::connection_count() const {
  std::lock_guard lock{m_mutex};
  std::size_t n = 0;
  // Counts only entries whose session is still alive. In contrast, `group_size` counts every id in
  // the set.
  for (const auto& [_, w] : m_peers) n += w.expired() ? 0 : 1;
  return n;
}

std::size_t hub_state::group_size(std::string_view group) const {
  std::lock_guard lock{m_mutex};
  auto it = m_groups.find(group);
  return it == m_groups.end() ? 0 : it->second.size();
}

}  // namespace vt::demo
