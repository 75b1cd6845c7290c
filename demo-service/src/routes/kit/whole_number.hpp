#pragma once
// The one reader of whole numbers in calls: in a query, digits only (no sign,
// space or fraction); in a body, a JSON integer. A value outside its range, or no
// whole number at all, answers 400 with the message the route gives.
#include "http/json_response.hpp"
#include "http/router.hpp"

#include <cstdint>
#include <expected>
#include <limits>
#include <optional>
#include <string_view>

namespace vt::demo {

struct whole_range {
  std::uint64_t min = 0;
  std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
};

// The parse alone, for callers that fall back instead of refusing.
std::optional<std::uint64_t> whole_number(std::string_view text, whole_range range = {});
std::optional<std::uint64_t> whole_value(const json& value, whole_range range = {});

// An optional query value or body member: nullopt when absent, 400 when present and not in range.
std::expected<std::optional<std::uint64_t>, response>
query_whole(const route_request& rr, const std::string& key, whole_range range, std::string_view message);
std::expected<std::optional<std::uint64_t>, response>
member_whole(const json& body, const char* key, whole_range range, std::string_view message);
// A body member that must be there.
std::expected<std::uint64_t, response> required_whole(const json& body, const char* key, whole_range range,
                                                      std::string_view message);
}  // namespace vt::demo
