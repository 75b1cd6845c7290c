/*
 * Computes one-time codes. hotp turns a counter into a decimal code through an HMAC, totp_at
 * derives the counter from Unix time, and totp_match tries the neighbouring steps.
 */
#include "auth/totp.hpp"

#include "auth/crypto.hpp"

namespace vt::demo {

std::string hotp(std::string_view key, std::uint64_t counter, int digits, std::string_view digest) {
  char msg[8];
  for (int i = 7; i >= 0; --i) {
    msg[i] = static_cast<char>(counter & 0xFF);
    counter >>= 8;
  }
  auto mac = hmac(digest, key, std::string_view{msg, 8});
  // The low four bits of the last MAC byte choose where four bytes are read. Masking the top bit
  // keeps the value within 31 bits.
  int offset = mac.back() & 0x0F;
  std::uint32_t bin = (static_cast<std::uint32_t>(mac[offset] & 0x7F) << 24) |
                      (static_cast<std::uint32_t>(mac[offset + 1]) << 16) |
                      (static_cast<std::uint32_t>(mac[offset + 2]) << 8) |
                      static_cast<std::uint32_t>(mac[offset + 3]);
  std::uint32_t mod = 1;
  for (int i = 0; i < digits; ++i) mod *= 10;
  // With 6 digits mod is 1000000; a remainder of 1234 becomes "1234" and is padded to "001234".
  std::string code = std::to_string(bin % mod);
  return std::string(static_cast<std::size_t>(digits) - code.size(), '0') + code;
}

std::string totp_at(std::string_view key, std::int64_t unix_seconds, totp_params p) {
  return hotp(key, static_cast<std::uint64_t>(unix_seconds / p.step_seconds), p.digits, p.digest);
}

std::optional<std::int64_t> totp_match(std::string_view key, std::string_view code, std::int64_t unix_seconds,
                                       totp_params p) {
  if (code.size() != static_cast<std::size_t>(p.digits)) return std::nullopt;
  std::int64_t step = unix_seconds / p.step_seconds;
  // At 95 seconds with 30-second steps, step is 3, and steps 3, 2 and 4 are tried in that order.
  // At 10 seconds step -1 is skipped.
  for (std::int64_t s : {step, step - 1, step + 1}) {
    if (s < 0) continue;
    if (constant_time_equal(hotp(key, static_cast<std::uint64_t>(s), p.digits, p.digest), code)) return s;
  }
  return std::nullopt;
}
}  // namespace vt::demo
