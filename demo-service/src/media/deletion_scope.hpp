#pragma once
// What a bulk deletion covers: one workstation's items of a kind, optionally within
// a time range (end exclusive) or among listed ids, captured at or before a cut-off.
#include "media/media_item.hpp"

#include <nlohmann/json.hpp>

#include <expected>
#include <optional>
#include <set>
#include <string>

namespace vt::demo::media {

struct deletion_scope {
  std::string vm_id;
  std::string label;
  std::optional<sys_time> from;  // inclusive
  std::optional<sys_time> to;    // exclusive
  std::optional<std::set<std::string>> ids;

  bool covers(const media_item& item, media_kind kind, sys_time as_of) const;
};

// The scope of a preview or bulk-deletion body, or the 400 message.
std::expected<deletion_scope, std::string> read_deletion_scope(const nlohmann::json& body);

// At most this many ids in one scope.
inline constexpr std::size_t max_scope_ids = 20'000;
}  // namespace vt::demo::media
