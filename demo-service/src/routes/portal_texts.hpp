#pragma once
// The employee portal's checks of what an employee types: passwords of at least
// twelve characters and bounded texts, each refused with the sentence the portal shows.
#include "http/character_count.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vt::demo {

inline constexpr std::size_t shortest_portal_password = 12;
inline constexpr std::size_t longest_portal_password = 256;
inline constexpr std::size_t longest_portal_name = 100;  // a person's name, and a job title
inline constexpr std::size_t longest_portal_email = 254;
inline constexpr std::size_t longest_portal_phone = 40;

// The refusal of a new password, or nullopt when it may be set. `which` is "Your password"
// or "Your new password".
inline std::optional<std::string> password_refusal(std::string_view password, std::string_view which) {
  auto n = count_characters(password);
  if (!n) return std::string{which} + " must be valid text.";
  if (*n < shortest_portal_password) return std::string{which} + " must be at least 12 characters.";
  if (*n > longest_portal_password) return std::string{which} + " must be at most 256 characters.";
  return std::nullopt;
}

// The refusal of a text over `most` characters (or not valid UTF-8), else nullopt.
inline std::optional<std::string> length_refusal(std::string_view text, std::size_t most,
                                                 std::string_view what) {
  auto n = count_characters(text);
  if (!n) return std::string{what} + " must be valid text.";
  if (*n > most) return std::string{what} + " must be at most " + std::to_string(most) + " characters.";
  return std::nullopt;
}
}  // namespace vt::demo
