/*
 * Issues refresh tokens in families and rotates them on each use. Only each token's hash is kept
 * as the key. An entry is marked rotated or revoked rather than removed, so a replayed token can
 * still be recognised.
 */
#include "state/session_store.hpp"

#include "auth/crypto.hpp"

namespace vt::demo {

// Callers hold the lock. The plain token is returned once and never stored; the entry lives for
// the store's lifetime from now.
std::string session_store::add(const std::string& account_id, const std::string& family,
                               clock::time_point now) {
  auto token = random_token(32);
  m_entries[sha256_hex(token)] = entry{account_id, family, now + m_lifetime};
  return token;
}

// Each sign-in starts a new family with a fresh random id. Entries are dropped only after being
// expired for more than a day, so within that day a rotated token presented again is still caught
// as reused.
std::string session_store::issue(const std::string& account_id, clock::time_point now) {
  std::lock_guard lock{m_mutex};
  // Drop dead entries now and then so a long run does not grow without bound.
  for (auto it = m_entries.begin(); it != m_entries.end();)
    it = it->second.expires < now - std::chrono::hours(24) ? m_entries.erase(it) : std::next(it);
  return add(account_id, random_token(12), now);
}

// Checks run in the order revoked, rotated, expired. A rotated token presented again revokes its
// family even if it has since expired. An empty or unknown token answers unknown with no account.
rotation session_store::rotate(const std::string& token, clock::time_point now) {
  std::lock_guard lock{m_mutex};
  rotation out;
  if (token.empty()) return out;
  auto it = m_entries.find(sha256_hex(token));
  if (it == m_entries.end()) return out;
  auto& e = it->second;
  out.account_id = e.account_id;
  if (e.revoked) {
    out.outcome = refresh_outcome::revoked;
    return out;
  }
  if (e.rotated) {
    auto family = e.family;
    for (auto& [k, other] : m_entries)
      if (other.family == family) other.revoked = true;
    out.outcome = refresh_outcome::reused;
    return out;
  }
  if (now >= e.expires) {
    out.outcome = refresh_outcome::expired;
    return out;
  }
  // The old entry is only marked, and the new one gets a full lifetime from now, so a family that
  // keeps rotating before expiry never expires.
  e.rotated = true;
  auto family = e.family, account = e.account_id;
  out.token = add(account, family, now);
  out.outcome = refresh_outcome::ok;
  return out;
}

void session_store::revoke(const std::string& token) {
  std::lock_guard lock{m_mutex};
  auto it = m_entries.find(sha256_hex(token));
  if (it == m_entries.end()) return;
  auto family = it->second.family;
  for (auto& [k, e] : m_entries)
    if (e.family == family) e.revoked = true;
}

void session_store::revoke_account(const std::string& account_id) {
  std::lock_guard lock{m_mutex};
  for (auto& [k, e] : m_entries)
    if (e.account_id == account_id) e.revoked = true;
}

void session_store::expire_all() {
  std::lock_guard lock{m_mutex};
  // Expiry at the epoch makes every rotate answer expired, and the next issue prunes all of these
  // entries.
  for (auto& [k, e] : m_entries) e.expires = clock::time_point{};
}

void session_store::reset() {
  std::lock_guard lock{m_mutex};
  m_entries.clear();
}

std::size_t session_store::live_count(clock::time_point now) const {
  std::lock_guard lock{m_mutex};
  std::size_t n = 0;
  for (const auto& [k, e] : m_entries)
    if (!e.revoked && !e.rotated && now < e.expires) ++n;
  return n;
}
}  // namespace vt::demo
