/*
 * Stores PBKDF2-SHA256 hashes as one '$'-separated text and checks passwords against it.
 * hash_password writes the scheme, the iteration count, the hex salt and the hex key.
 * verify_password reads those fields back and recomputes the key with the stored count and salt,
 * so a hash made with another count can still be checked.
 */
#include "auth/password_hash.hpp"

#include "auth/crypto.hpp"

#include <charconv>

namespace vt::demo {

std::string hash_password(std::string_view password, int iterations) {
  auto salt = random_token(16);
  auto h = pbkdf2_sha256(password, salt, iterations, 32);
  return "pbkdf2-sha256$" + std::to_string(iterations) + "$" + to_hex(bytes(salt.begin(), salt.end())) + "$" +
         to_hex(h);
}

bool verify_password(std::string_view password, std::string_view encoded) {
  auto next = [&](std::string_view& rest) {
    auto d = rest.find('$');
    auto part = rest.substr(0, d);
    rest = d == std::string_view::npos ? std::string_view{} : rest.substr(d + 1);
    return part;
  };
  std::string_view rest = encoded;
  if (next(rest) != "pbkdf2-sha256") return false;
  auto iter_text = next(rest);
  int iterations = 0;
  // from_chars must consume the whole field, so "600x" or an empty count is refused rather than
  // read as 600 or 0.
  auto [p, ec] = std::from_chars(iter_text.data(), iter_text.data() + iter_text.size(), iterations);
  if (ec != std::errc{} || p != iter_text.data() + iter_text.size() || iterations < 1) return false;
  auto salt = from_hex(next(rest));
  auto expected = from_hex(rest);
  if (!salt || !expected || expected->empty()) return false;
  // Deriving as many bytes as the stored hash holds lets a hash of any length verify.
  auto actual =
      pbkdf2_sha256(password, std::string_view{reinterpret_cast<const char*>(salt->data()), salt->size()},
                    iterations, expected->size());
  return constant_time_equal({reinterpret_cast<const char*>(actual.data()), actual.size()},
                             {reinterpret_cast<const char*>(expected->data()), expected->size()});
}
}  // namespace vt::demo
