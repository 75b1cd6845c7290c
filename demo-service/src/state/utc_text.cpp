/*
 * Turns an ISO 8601 date-time that must carry a zone into a system_clock instant. It checks each
 * fixed-position field, keeps fractional seconds only to the millisecond, and rejects any text
 * left over.
 */
#include "state/utc_text.hpp"

#include <cctype>
#include <charconv>
#include <string>

namespace vt::demo {
using namespace std::chrono;

namespace {
// Reads the two ASCII digits at `at` as a number, so "09" gives 9. It returns nullopt when the
// text is too short or either character is not a digit.
std::optional<int> two_digits(std::string_view s, std::size_t at) {
  if (at + 2 > s.size() || !std::isdigit(static_cast<unsigned char>(s[at])) ||
      !std::isdigit(static_cast<unsigned char>(s[at + 1])))
    return std::nullopt;
  return (s[at] - '0') * 10 + (s[at + 1] - '0');
}

}  // namespace

std::optional<system_clock::time_point> parse_utc(std::string_view s) {
  // YYYY-MM-DDTHH:MM:SS[.f+](Z|±HH:MM)
  if (s.size() < 20 || s[4] != '-' || s[7] != '-' || (s[10] != 'T' && s[10] != 't') || s[13] != ':' ||
      s[16] != ':')
    return std::nullopt;
  int y = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + 4, y);
  if (ec != std::errc{} || p != s.data() + 4) return std::nullopt;
  auto mo = two_digits(s, 5), d = two_digits(s, 8), h = two_digits(s, 11), mi = two_digits(s, 14),
       se = two_digits(s, 17);
  // Seconds stop at 59, so a leap second of 60 is refused.
  if (!mo || !d || !h || !mi || !se || *h > 23 || *mi > 59 || *se > 59) return std::nullopt;
  year_month_day ymd{year{y}, month{static_cast<unsigned>(*mo)}, day{static_cast<unsigned>(*d)}};
  // ok() rejects dates that cannot exist, such as February 30.
  if (!ymd.ok()) return std::nullopt;
  std::size_t i = 19;
  milliseconds frac{0};
  if (i < s.size() && s[i] == '.') {
    ++i;
    int digits = 0;
    long long ms = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
      // Digits past the third are consumed but dropped, so ".123456" gives 123 ms.
      if (digits < 3) ms = ms * 10 + (s[i] - '0');
      ++digits;
      ++i;
    }
    if (digits == 0) return std::nullopt;
    // Short fractions are padded on the right, so ".5" gives 500 ms.
    for (int k = digits; k < 3; ++k) ms *= 10;
    frac = milliseconds{ms};
  }
  minutes offset{0};
  if (i < s.size() && (s[i] == 'Z' || s[i] == 'z')) {
    ++i;
  } else if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    auto oh = two_digits(s, i + 1), om = two_digits(s, i + 4);
    // An offset must be exactly ±HH:MM and must end the text.
    if (i + 6 != s.size() || s[i + 3] != ':' || !oh || !om || *oh > 23 || *om > 59) return std::nullopt;
    offset = hours{*oh} + minutes{*om};
    if (s[i] == '-') offset = -offset;
    i += 6;
  } else {
    return std::nullopt;
  }
  if (i != s.size()) return std::nullopt;
  // Subtracting the offset moves local time to UTC, so 09:00+01:00 becomes 08:00Z.
  return sys_days{ymd} + hours{*h} + minutes{*mi} + seconds{*se} + frac - offset;
}
}  // namespace vt::demo
