#pragma once
// Time-based one-time codes (RFC 6238 over RFC 4226).
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vt::demo {

struct totp_params {
  std::string_view digest = "SHA1";
  int digits = 6;
  int step_seconds = 30;
};

// The code for one time step counter.
std::string hotp(std::string_view key, std::uint64_t counter, int digits, std::string_view digest = "SHA1");
std::string totp_at(std::string_view key, std::int64_t unix_seconds, totp_params p = {});

// Checks `code` against the steps now-1, now, now+1. Returns the matching step,
// so the caller can refuse the same step twice.
std::optional<std::int64_t> totp_match(std::string_view key, std::string_view code, std::int64_t unix_seconds,
                                       totp_params p = {});
}  // namespace vt::demo
