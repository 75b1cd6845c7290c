#pragma once
// Identifiers for what is made at run time (registrations, certificates): random,
// unlike the seeded ones, so that they never meet an id handed out earlier.
#include <openssl/rand.h>

#include <stdexcept>
#include <string>

namespace vt::demo {
// A version-4 UUID from the system's random source.
inline std::string random_uuid() {
  unsigned char b[16];
  if (RAND_bytes(b, sizeof b) != 1) throw std::runtime_error("no randomness");
  b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);
  b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);
  static constexpr char hex[] = "0123456789abcdef";
  std::string out;
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
    out.push_back(hex[b[i] >> 4]);
    out.push_back(hex[b[i] & 15]);
  }
  return out;
}
}  // namespace vt::demo
