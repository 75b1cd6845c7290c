#pragma once
// The employee portal's readers and checks of what an employee types: required and
// optional texts, passwords of at least twelve characters and bounded texts, each
// refused with the sentence the portal shows.
#include "http/character_count.hpp"
#include "http/json_response.hpp"
#include "http/trimmed.hpp"
#include "routes/kit/json_body.hpp"

#include <cstddef>
#include <expected>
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

// A trimmed text member that must be there and not blank.
inline std::expected<std::string, response> required_text(const json& body, const char* key,
                                                          std::string_view missing) {
  auto text = text_member(body, key);
  if (!text || trim_spaces(*text).empty()) return std::unexpected(bad_request(missing));
  return trim_spaces(*text);
}

// An optional trimmed text member: absent or null is empty, another type is refused.
inline std::expected<std::string, response> optional_text(const json& body, const char* key,
                                                          std::string_view what) {
  auto it = body.find(key);
  if (it == body.end() || it->is_null()) return std::string{};
  if (!it->is_string()) return std::unexpected(bad_request(std::string{what} + " must be a text."));
  return trim_spaces(it->get<std::string>());
}
}  // namespace vt::demo
