/*
 * Puts values into headers only after checking them for CR, LF and NUL, and builds no-store
 * redirects on top of that check.
 */
#include "http/header_value.hpp"

namespace vt::demo {

bool is_header_safe(std::string_view value) {
  // The explicit length 3 keeps the NUL in the set; a C-string literal would end before it.
  return value.find_first_of(std::string_view{"\r\n\0", 3}) == value.npos;
}

bool set_header(http::fields& fields, http::field name, std::string_view value) {
  if (!is_header_safe(value)) return false;
  fields.set(name, value);
  return true;
}

std::optional<response> redirect_to(std::string_view location) {
  response res{http::status::found, 11};
  if (!set_header(res, http::field::location, location)) return std::nullopt;
  res.set(http::field::cache_control, "no-store");
  res.prepare_payload();
  return res;
}
}  // namespace vt::demo
