/*
 * Deterministic pseudo-random numbers from a 64-bit seed, so a given seed reproduces the same
 * draws, ids and picks on every run.
 */
#pragma once
// splitmix64: tiny, fast and identical on every platform (std distributions are not).
#include <cstdint>
#include <string>
#include <vector>

namespace vt::demo {
class seeded_random {
public:
  explicit seeded_random(std::uint64_t seed) : m_state(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in [0, n); n > 0.
  std::uint64_t below(std::uint64_t n) { return next() % n; }
  // Both ends are included: range(3, 5) draws below(3) and answers 3, 4 or 5.
  int range(int lo, int hi) { return lo + static_cast<int>(below(static_cast<std::uint64_t>(hi - lo + 1))); }
  // chance(30) is true when the draw from 0 to 99 is below 30.
  bool chance(int percent) { return below(100) < static_cast<std::uint64_t>(percent); }
  // The vector must not be empty, since below needs n > 0.
  template <class T> const T& pick(const std::vector<T>& v) { return v[below(v.size())]; }
  std::string uuid() {
    static constexpr char hex[] = "0123456789abcdef";
    std::uint64_t a = next(), b = next();
    std::string s;
    for (int i = 0; i < 32; ++i) {
      std::uint64_t word = i < 16 ? a : b;
      s.push_back(hex[(word >> ((i % 16) * 4)) & 15]);
      if (i == 7 || i == 11 || i == 15 || i == 19) s.push_back('-');
    }
    // The 32 hex digits come low nibble first from two draws. With dashes after digits 8, 12, 16
    // and 20, index 14 is the first digit of the third group, which is forced to 4.
    s[14] = '4';
    return s;
  }

private:
  std::uint64_t m_state;
};
}  // namespace vt::demo
