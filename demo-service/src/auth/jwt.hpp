#pragma once
// HS256 access tokens. The hub checks its `access_token` with `verify_access_token`.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace vt::demo {

struct access_claims {
  std::string sub;   // account id
  std::string role;  // SuperAdministrator | Administrator | ReadOnlyMonitor | Employee
  std::string email;
  std::string name;
  std::int64_t iat = 0;  // seconds since the epoch
  std::int64_t exp = 0;
};

std::string sign_access_token(const access_claims& claims, std::string_view key);

// Valid only with alg HS256, a matching signature, and now < exp. Any other
// algorithm ("none", RS256, ...) is refused whatever the signature.
std::optional<access_claims> verify_access_token(std::string_view token, std::string_view key,
                                                 std::chrono::system_clock::time_point now);

std::int64_t to_unix(std::chrono::system_clock::time_point t);
}  // namespace vt::demo
