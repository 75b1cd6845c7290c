/*
 * Keeps each machine's uninstall password and its single-use enrolment tokens behind one mutex.
 * reset derives the passwords from the seed and the fleet's order and drops every token.
 * issue_token stores only the SHA-256 of a fresh token with its expiry. redeem_token looks up the
 * hash of what it is given and erases that entry on first use. Lapsed tokens are purged only when
 * a new one is issued, so live_token_count checks expiry itself, and forget removes both kinds of
 * secret for a deleted machine.
 */
#include "state/vm_secrets_store.hpp"

#include "auth/crypto.hpp"
#include "state/seeded_random.hpp"

namespace vt::demo {
using namespace std::chrono;

void vm_secrets_store::reset(const std::vector<vm_record>& fleet) {
  // Mixing a fixed mask into the seed gives this store its own random stream derived from the
  // service seed.
  seeded_random rnd{m_seed ^ 0x756e696e7374616cull};
  // The letters I, O, l and o and the digits 0 and 1 are left out, so the password reads without
  // look-alikes.
  static constexpr char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnpqrstuvwxyz23456789";
  // The map is built without the lock and swapped in whole at the end, so a reader never sees a
  // half-built set.
  std::unordered_map<std::string, std::string> passwords;
  // Only indexes 0, 3, 6 and so on are considered, and a non-enrolled machine at one of them gets
  // nothing and does not advance the random stream.
  for (std::size_t i = 0; i < fleet.size(); ++i) {
    // Every third enrolled machine has one, the first among them.
    if (i % 3 != 0 || fleet[i].enrollment_state != "Enrolled") continue;
    std::string pw = "Varnel-";
    // sizeof counts the terminating NUL, so subtracting one keeps it out of the draw: 56 letters,
    // eight draws after the fixed prefix.
    for (int k = 0; k < 8; ++k) pw.push_back(alphabet[rnd.below(sizeof alphabet - 1)]);
    passwords.emplace(fleet[i].id, std::move(pw));
  }
  std::lock_guard lock{m_mutex};
  m_passwords = std::move(passwords);
  // A reset also spends every outstanding token.
  m_tokens.clear();
}

std::optional<std::string> vm_secrets_store::uninstall_password(const std::string& vm_id) const {
  std::lock_guard lock{m_mutex};
  auto it = m_passwords.find(vm_id);
  if (it == m_passwords.end()) return std::nullopt;
  return it->second;
}

// An existing password is overwritten; nullopt erases it, and erasing an absent id does nothing.
void vm_secrets_store::set_uninstall_password(const std::string& vm_id, std::optional<std::string> password) {
  std::lock_guard lock{m_mutex};
  if (password)
    m_passwords[vm_id] = std::move(*password);
  else
    m_passwords.erase(vm_id);
}

issued_enrollment_token vm_secrets_store::issue_token(const std::string& vm_id,
                                                      system_clock::time_point now) {
  // The token is made before the lock is taken; one issued at 10:00 lapses at 10:30.
  issued_enrollment_token out{"vtenr_" + random_token(32), now + token_lifetime};
  std::lock_guard lock{m_mutex};
  // Lapsed tokens that were never redeemed are purged here, so they do not pile up in the map.
  drop_expired(now);
  m_tokens[sha256_hex(out.token)] = {vm_id, out.expires};
  return out;
}

std::optional<std::string> vm_secrets_store::redeem_token(const std::string& token,
                                                          system_clock::time_point now) {
  std::lock_guard lock{m_mutex};
  auto it = m_tokens.find(sha256_hex(token));
  if (it == m_tokens.end()) return std::nullopt;
  auto entry = it->second;
  m_tokens.erase(it);  // single use, also when it has lapsed
  // The entry is already gone, so a lapsed token cannot be retried; at exactly its expiry it
  // counts as lapsed.
  if (now >= entry.expires) return std::nullopt;
  return entry.vm_id;
}

// Lapsed entries may still sit in the map until the next issue, hence the expiry test per entry.
std::size_t vm_secrets_store::live_token_count(const std::string& vm_id, system_clock::time_point now) const {
  std::lock_guard lock{m_mutex};
  std::size_t n = 0;
  for (const auto& [hash, entry] : m_tokens)
    if (entry.vm_id == vm_id && now < entry.expires) ++n;
  return n;
}

void vm_secrets_store::forget(const std::string& vm_id) {
  std::lock_guard lock{m_mutex};
  m_passwords.erase(vm_id);
  std::erase_if(m_tokens, [&](const auto& kv) { return kv.second.vm_id == vm_id; });
}

// The caller must already hold m_mutex.
void vm_secrets_store::drop_expired(system_clock::time_point now) {
  std::erase_if(m_tokens, [&](const auto& kv) { return now >= kv.second.expires; });
}
}  // namespace vt::demo
