/*
 * Copies the text between its first and last non-whitespace characters; empty or all-whitespace
 * text gives an empty string.
 */
#include "http/trimmed.hpp"

namespace vt::demo {
std::string trim_spaces(std::string_view text) {
  constexpr std::string_view space = " \t\r\n\f\v";
  auto b = text.find_first_not_of(space);
  if (b == std::string_view::npos) return {};
  auto e = text.find_last_not_of(space);
  return std::string{text.substr(b, e - b + 1)};
}
}  // namespace vt::demo
