#pragma once
// Refresh tokens (the value of the HttpOnly cookie). Only their SHA-256 is kept.
// Every use rotates the token; presenting an already-rotated token revokes its
// whole family, since that means a copy of the cookie is in other hands.
#include <chrono>
#include <map>
#include <mutex>
#include <string>

namespace vt::demo {

enum class refresh_outcome { ok, unknown, expired, reused, revoked };

struct rotation {
  refresh_outcome outcome = refresh_outcome::unknown;
  std::string account_id;
  std::string token;  // the new cookie value when ok
};

class session_store {
public:
  using clock = std::chrono::system_clock;
  explicit session_store(std::chrono::seconds lifetime) : m_lifetime(lifetime) {}

  std::string issue(const std::string& account_id, clock::time_point now);
  rotation rotate(const std::string& token, clock::time_point now);
  void revoke(const std::string& token);  // the whole family; unknown tokens are ignored
  void revoke_account(const std::string& account_id);
  void expire_all();
  void reset();
  std::size_t live_count(clock::time_point now) const;
  std::chrono::seconds lifetime() const { return m_lifetime; }

private:
  struct entry {
    std::string account_id;
    std::string family;
    clock::time_point expires;
    bool rotated = false;
    bool revoked = false;
  };
  std::string add(const std::string& account_id, const std::string& family, clock::time_point now);

  mutable std::mutex m_mutex;
  std::chrono::seconds m_lifetime;
  std::map<std::string, entry> m_entries;  // key: SHA-256 of the token
};
}  // namespace vt::demo
