#pragma once
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace vt::demo {
// Percent-decoding; '+' becomes a space when `plus_is_space` (query strings).
// Returns nullopt for a malformed escape.
std::optional<std::string> url_decode(std::string_view in, bool plus_is_space);
std::string url_encode(std::string_view in);

struct split_target {
  std::string_view path;
  std::string_view query;  // without '?'
};
split_target split_request_target(std::string_view target);

// Any C0 control, DEL, or C1 control (U+0080–U+009F in UTF-8): no address holds one.
bool holds_control_character(std::string_view text);

// Query parameters; the first occurrence of a name wins. Malformed pairs are skipped.
std::map<std::string, std::string> parse_query(std::string_view query);
}  // namespace vt::demo
