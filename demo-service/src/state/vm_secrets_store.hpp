#pragma once
// Per-machine secrets: the agent's uninstall password and the enrolment tokens.
// Neither is ever written to a log. Tokens are kept only as SHA-256 hashes, so the
// clear token exists once, in the answer that hands it out. Thread-safe.
#include "state/fleet_store.hpp"

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace vt::demo {

struct issued_enrollment_token {
  std::string token;  // clear text: hand it out, do not keep it
  std::chrono::system_clock::time_point expires;
};

class vm_secrets_store {
public:
  static constexpr std::chrono::minutes token_lifetime{30};

  explicit vm_secrets_store(std::uint64_t seed) : m_seed(seed) {}

  // Seeded passwords on some machines; no tokens.
  void reset(const std::vector<vm_record>& fleet);

  std::optional<std::string> uninstall_password(const std::string& vm_id) const;
  // nullopt clears it. The caller has checked the text.
  void set_uninstall_password(const std::string& vm_id, std::optional<std::string> password);

  issued_enrollment_token issue_token(const std::string& vm_id, std::chrono::system_clock::time_point now);
  // The machine a token enrols, once: a token that is unknown, spent or expired gives nullopt.
  std::optional<std::string> redeem_token(const std::string& token,
                                          std::chrono::system_clock::time_point now);
  std::size_t live_token_count(const std::string& vm_id, std::chrono::system_clock::time_point now) const;

  // Everything of a deleted machine goes with it.
  void forget(const std::string& vm_id);

private:
  struct token_entry {
    std::string vm_id;
    std::chrono::system_clock::time_point expires;
  };
  void drop_expired(std::chrono::system_clock::time_point now);

  mutable std::mutex m_mutex;
  std::uint64_t m_seed;
  std::unordered_map<std::string, std::string> m_passwords;  // vm id → password
  std::unordered_map<std::string, token_entry> m_tokens;     // SHA-256 hex of the token → entry
};
}  // namespace vt::demo
