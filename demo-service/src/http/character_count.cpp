/*
 * Counts code points while validating UTF-8. Each lead byte fixes the sequence length and the
 * range its second byte may take, the remaining bytes must be continuation bytes, and any broken
 * sequence makes the whole answer nullopt.
 */
#include "http/character_count.hpp"

namespace vt::demo {

std::optional<std::size_t> count_characters(std::string_view utf8) {
  std::size_t count = 0;
  std::size_t i = 0;
  const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(utf8[at]); };
  while (i < utf8.size()) {
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    // The allowed range of the second byte rules out overlong forms, surrogates and
    // values above U+10FFFF (RFC 3629, section 4).
    unsigned char low = 0x80, high = 0xBF;
    if (lead < 0x80) {
      length = 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0)
        low = 0xA0;
      else if (lead == 0xED)
        high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0)
        low = 0x90;
      else if (lead == 0xF4)
        high = 0x8F;
    } else {
      return std::nullopt;
    }
    // A sequence cut off by the end of the text is refused, such as a three-byte lead among the
    // last two bytes.
    if (utf8.size() - i < length) return std::nullopt;
    for (std::size_t k = 1; k < length; ++k) {
      const unsigned char b = byte(i + k);
      // Only the second byte has the narrowed range; later bytes may take any continuation value.
      if (k == 1 ? (b < low || b > high) : (b < 0x80 || b > 0xBF)) return std::nullopt;
    }
    i += length;
    ++count;
  }
  return count;
}
}  // namespace vt::demo
