/*
 * Holds password-reset grants and an outbox of sent mails, with a clock offset that shifts every
 * time check so expiry can be tested without waiting. send_reset_link issues a token and records
 * its mail. reset_account validates a presented token without using it up, and spend marks the
 * token used, so a caller validates, acts, then spends.
 */
#include "state/portal_store.hpp"

#include "auth/crypto.hpp"
#include "state/fleet_store.hpp"
#include "state/lower_ascii.hpp"

namespace vt::demo {

nlohmann::json to_json(const portal_mail& m) {
  return {{"to", m.to},     {"subject", m.subject},        {"text", m.text},
          {"link", m.link}, {"resetToken", m.reset_token}, {"sentUtc", format_utc(m.sent)}};
}

void portal_store::reset() {
  std::lock_guard lock{m_mutex};
  m_offset = std::chrono::minutes{0};
  m_resets.clear();
  m_outbox.clear();
}

// The offset is added to the caller's now; advance_clock only adds to it, and reset returns it to
// zero.
portal_store::sys_time portal_store::clock(sys_time now) const {
  std::lock_guard lock{m_mutex};
  return now + m_offset;
}

void portal_store::advance_clock(std::chrono::minutes by) {
  std::lock_guard lock{m_mutex};
  m_offset += by;
}

std::string portal_store::send_reset_link(const std::string& account_id, const std::string& email,
                                          sys_time now) {
  // Drawn before locking. The grant is keyed by the token's SHA-256 hex, and every lookup hashes
  // the presented token.
  auto token = random_token(32);
  std::lock_guard lock{m_mutex};
  auto at = now + m_offset;
  // Expiry counts from the shifted time. A second request for the same account adds a second grant
  // and leaves the first one valid.
  m_resets[sha256_hex(token)] = reset_grant{account_id, at + reset_token_lifetime, false};
  auto link = "/employee?reset=" + token;
  m_outbox.push_back({email, "Reset your VarnelTeam password",
                      "Someone asked to reset the password of your VarnelTeam employee account. Open " +
                          link +
                          " within 60 minutes to choose a new one. If it was not you, ignore this mail.",
                      link, token, at});
  return token;
}

std::expected<std::string, std::string> portal_store::reset_account(const std::string& token,
                                                                    sys_time now) const {
  std::lock_guard lock{m_mutex};
  auto it = m_resets.find(sha256_hex(token));
  if (it == m_resets.end()) return std::unexpected("This reset link is not valid.");
  if (it->second.used) return std::unexpected("This reset link was already used. Ask for a new one.");
  // At exactly the expiry instant, the link is already refused.
  if (now + m_offset >= it->second.expires)
    return std::unexpected("This reset link has expired. Ask for a new one.");
  return it->second.account_id;
}

bool portal_store::spend(const std::string& token) {
  std::lock_guard lock{m_mutex};
  auto it = m_resets.find(sha256_hex(token));
  // spend checks only that the grant exists and is unused, not its expiry.
  if (it == m_resets.end() || it->second.used) return false;
  it->second.used = true;
  return true;
}

std::vector<portal_mail> portal_store::outbox(const std::string& to) const {
  std::lock_guard lock{m_mutex};
  auto wanted = lower_ascii(to);
  std::vector<portal_mail> out;
  // Walks the outbox backwards, so the newest mail comes first; addresses match case-blind in
  // ASCII only.
  for (auto it = m_outbox.rbegin(); it != m_outbox.rend(); ++it)
    if (lower_ascii(it->to) == wanted) out.push_back(*it);
  return out;
}
}  // namespace vt::demo
