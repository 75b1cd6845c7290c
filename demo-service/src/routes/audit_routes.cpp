/*
 * Serves the audit trail as a filtered, paged list. Query values are trimmed, blank ones count as
 * absent, and each filter is checked before state.audit.query runs. The route needs only a
 * signed-in caller. The handler then also demands logs_read unless the actorId filter equals the
 * caller's own id.
 */
#include "routes/fleet_support.hpp"
#include "routes/kit/guarded.hpp"
#include "routes/kit/whole_number.hpp"
#include "routes/route_tables.hpp"
#include "state/lower_ascii.hpp"
#include "state/utc_text.hpp"

namespace vt::demo {
namespace {
constexpr std::uint64_t default_page_size = 25;
constexpr std::uint64_t max_page_size = 200;

// A query value that is present and not blank.
std::optional<std::string> filled(const route_request& rr, const char* key) {
  auto v = rr.query_value(key);
  // Values that are empty or all spaces count as not given; others are returned trimmed.
  if (!v || trim_spaces(*v).empty()) return std::nullopt;
  return trim_spaces(*v);
}

response audit_events(service_state& state, const route_call& c) {
  const auto& rr = c.rr;
  audit_filter f;
  f.vm_id = filled(rr, "virtualMachineId");
  f.actor_id = filled(rr, "actorId");
  f.event_type = filled(rr, "eventType");
  // Everyone may read their own trail (My Account); the rest needs the Logs tab.
  if (f.actor_id != c.who.claims.sub)
    if (auto refused = refusal(c.who, rules::logs_read)) return std::move(*refused);
  // Each parsed instant is written straight into the filter through its paired pointer.
  for (auto [key, target] : {std::pair{"fromUtc", &f.from}, std::pair{"toUtc", &f.to}}) {
    if (auto text = filled(rr, key)) {
      auto t = parse_utc(*text);
      if (!t) return bad_request(std::string{key} + " must be an ISO 8601 date-time with a time zone.");
      *target = *t;
    }
  }
  if (f.from && f.to && *f.to < *f.from) return bad_request("fromUtc must not be later than toUtc.");
  // Search text is lower-cased, ASCII letters only, before it reaches the store.
  if (auto s = filled(rr, "search")) f.search = lower_ascii(*s);
  auto page = query_whole(rr, "page", {1, 1'000'000}, "The page must be a whole number from 1.");
  if (!page) return page.error();
  auto size = query_whole(rr, "pageSize", {.min = 1}, "The page size must be a whole number from 1.");
  if (!size) return size.error();
  f.page = static_cast<int>(page->value_or(1));
  // pageSize has no upper bound when parsed; 500 is clamped to 200 rather than rejected, and
  // absence gives 25.
  f.page_size = static_cast<int>(std::min(size->value_or(default_page_size), max_page_size));
  auto found = state.audit.query(f);
  json items = json::array();
  for (const auto& e : found.items) items.push_back(to_json(e));
  return json_response(http::status::ok, {{"items", std::move(items)},
                                          {"totalCount", found.total_count},
                                          {"page", f.page},
                                          {"pageSize", f.page_size}});
}
}  // namespace

route_family audit_routes(service_state& state) {
  const route_kit kit{state};
  return {{{http::verb::get, "/api/audit-events", kit.guarded(rules::signed_in, audit_events)}}, {}};
}
}  // namespace vt::demo
