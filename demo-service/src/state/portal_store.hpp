#pragma once
// What the employee portal keeps beside the accounts: the mail it sent, the password
// reset tokens (only their hashes; each works once, for an hour of the portal's clock)
// and that clock, which test control moves on. Thread-safe through one mutex.
#include <nlohmann/json.hpp>

#include <chrono>
#include <expected>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace vt::demo {

struct portal_mail {
  std::string to;
  std::string subject;
  std::string text;
  std::string link;  // the portal's own path, "/employee?reset=..."
  std::string reset_token;
  std::chrono::system_clock::time_point sent;
};
nlohmann::json to_json(const portal_mail& m);

inline constexpr auto reset_token_lifetime = std::chrono::minutes{60};

class portal_store {
public:
  using sys_time = std::chrono::system_clock::time_point;

  void reset();

  // The portal's time at the service's `now`.
  sys_time clock(sys_time now) const;
  void advance_clock(std::chrono::minutes by);

  // Mails a fresh reset link for the account; answers the token (held only as its hash).
  std::string send_reset_link(const std::string& account_id, const std::string& email, sys_time now);
  // The account a token resets, or the refusal's text: unknown, used or expired.
  std::expected<std::string, std::string> reset_account(const std::string& token, sys_time now) const;
  // Spends the token; false when it was spent (or is unknown) meanwhile.
  bool spend(const std::string& token);

  std::vector<portal_mail> outbox(const std::string& to) const;  // newest first; address case ignored

private:
  struct reset_grant {
    std::string account_id;
    sys_time expires;
    bool used = false;
  };
  mutable std::mutex m_mutex;
  std::chrono::minutes m_offset{0};
  std::map<std::string, reset_grant> m_resets;  // by SHA-256 of the token
  std::vector<portal_mail> m_outbox;            // in sending order
};
}  // namespace vt::demo
