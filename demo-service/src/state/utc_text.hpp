#pragma once
// Reading the instants that calls carry in members and queries ending in "Utc".
#include <chrono>
#include <optional>
#include <string_view>

namespace vt::demo {
// ISO 8601 date-time with a zone ("2026-03-02T09:00:00Z", ".123Z", "+01:00"); nullopt otherwise.
std::optional<std::chrono::system_clock::time_point> parse_utc(std::string_view text);
}  // namespace vt::demo
