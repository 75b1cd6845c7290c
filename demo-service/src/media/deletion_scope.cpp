/*
 * Parses a bulk-deletion or preview body into a deletion_scope and decides whether one media item
 * falls inside it. Parsing checks the members in order and answers the first problem as a message
 * text for a 400.
 */
#include "media/deletion_scope.hpp"

namespace vt::demo::media {
namespace {
// An absent or null member is no bound; anything else must be an instant.
std::expected<std::optional<sys_time>, std::string> optional_instant(const nlohmann::json& body,
                                                                     const char* key) {
  auto it = body.find(key);
  // A missing or null bound succeeds with an empty optional; a non-string or unparsable value is
  // an error.
  if (it == body.end() || it->is_null()) return std::optional<sys_time>{};
  auto t = it->is_string() ? parse_utc_text(it->get<std::string>()) : std::nullopt;
  if (!t) return std::unexpected("\"" + std::string{key} + "\" must be an ISO 8601 UTC time or null.");
  return t;
}
}  // namespace

bool deletion_scope::covers(const media_item& item, media_kind kind, sys_time as_of) const {
  // An item must match the kind and the workstation and be captured no later than as_of before the
  // optional bounds are checked.
  if (item.kind != kind || item.vm_id != vm_id || item.captured > as_of) return false;
  if (from && item.captured < *from) return false;
  if (to && item.captured >= *to) return false;
  // Without an id list, every remaining item is covered; with an empty list, none is.
  return !ids || ids->contains(item.id);
}

std::expected<deletion_scope, std::string> read_deletion_scope(const nlohmann::json& body) {
  deletion_scope scope;
  auto vm = body.find("vmId");
  if (vm == body.end() || !vm->is_string() || vm->get<std::string>().empty())
    return std::unexpected(std::string{"\"vmId\" must be a non-empty text."});
  scope.vm_id = vm->get<std::string>();
  if (auto label = body.find("scope"); label != body.end() && !label->is_null()) {
    if (!label->is_string()) return std::unexpected(std::string{"\"scope\" must be a text."});
    scope.label = label->get<std::string>();
  }
  auto from = optional_instant(body, "fromUtc");
  if (!from) return std::unexpected(from.error());
  auto to = optional_instant(body, "toUtc");
  if (!to) return std::unexpected(to.error());
  scope.from = *from;
  scope.to = *to;
  // Equal bounds are refused, since with an exclusive end they would cover nothing.
  if (scope.from && scope.to && *scope.from >= *scope.to)
    return std::unexpected(std::string{"\"fromUtc\" must be before \"toUtc\"."});
  if (auto ids = body.find("ids"); ids != body.end() && !ids->is_null()) {
    // The limit counts the array's entries, duplicates included.
    if (!ids->is_array() || ids->size() > max_scope_ids)
      return std::unexpected("\"ids\" must be a list of at most " + std::to_string(max_scope_ids) +
                             " texts.");
    // A set, so duplicate ids collapse into one and covers can look them up by value.
    std::set<std::string> set;
    for (const auto& id : *ids) {
      if (!id.is_string()) return std::unexpected(std::string{"\"ids\" must hold texts only."});
      set.insert(id.get<std::string>());
    }
    scope.ids = std::move(set);
  }
  return scope;
}
}  // namespace vt::demo::media
