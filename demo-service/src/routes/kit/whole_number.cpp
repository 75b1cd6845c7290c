/*
 * Parses unsigned whole numbers from query text or JSON values. whole_number and whole_value only
 * parse and range-check; query_whole and member_whole treat absence as nullopt and a present bad
 * value as 400; required_whole makes absence the same 400 with the same message.
 */
#include "routes/kit/whole_number.hpp"

#include <charconv>

namespace vt::demo {

std::optional<std::uint64_t> whole_number(std::string_view text, whole_range range) {
  // The first character must be a digit, so "+5", " 5" and "-5" are refused.
  if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  std::uint64_t v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // Overflow and trailing characters such as "12a" refuse; "007" parses to 7.
  if (ec != std::errc{} || end != text.data() + text.size() || v < range.min || v > range.max)
    return std::nullopt;
  return v;
}

std::optional<std::uint64_t> whole_value(const json& value, whole_range range) {
  // Negative integers are refused before the unsigned read; floats, even 3.0, are not integers and
  // refuse.
  if (!value.is_number_integer() || (!value.is_number_unsigned() && value.get<std::int64_t>() < 0))
    return std::nullopt;
  auto v = value.get<std::uint64_t>();
  if (v < range.min || v > range.max) return std::nullopt;
  return v;
}

std::expected<std::optional<std::uint64_t>, response>
query_whole(const route_request& rr, const std::string& key, whole_range range, std::string_view message) {
  auto text = rr.query_value(key);
  if (!text) return std::nullopt;
  if (auto v = whole_number(*text, range)) return v;
  return std::unexpected(bad_request(message));
}

std::expected<std::optional<std::uint64_t>, response>
member_whole(const json& body, const char* key, whole_range range, std::string_view message) {
  auto it = body.find(key);
  if (it == body.end()) return std::nullopt;
  if (auto v = whole_value(*it, range)) return v;
  return std::unexpected(bad_request(message));
}

std::expected<std::uint64_t, response> required_whole(const json& body, const char* key, whole_range range,
                                                      std::string_view message) {
  auto v = member_whole(body, key, range, message);
  if (!v) return std::unexpected(std::move(v.error()));
  // Absent becomes a 400; a present but invalid value keeps member_whole's 400.
  if (!*v) return std::unexpected(bad_request(message));
  return **v;
}
}  // namespace vt::demo
