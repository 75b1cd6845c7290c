#include "routes/kit/guarded.hpp"
#include "routes/kit/whole_number.hpp"
#include "routes/route_tables.hpp"

namespace vt::demo {
namespace {
constexpr std::uint64_t default_page_size = 200;
constexpr std::uint64_t max_page_size = 500;
// Far past any fleet: an empty page, without overflow.
constexpr std::uint64_t last_page = 1'000'000;

// Built by hand around the store's ready-made list: the fleet page is the hottest call.
response fleet_page(service_state& state, const route_call& c) {
  const auto& rr = c.rr;
  auto page_read = query_whole(rr, "page", {.min = 1}, "The page must be a whole number from 1.");
  if (!page_read) return page_read.error();
  auto size_read = query_whole(rr, "pageSize", {}, "The page size must be a whole number.");
  if (!size_read) return size_read.error();
  auto page = std::min(page_read->value_or(1), last_page);
  // 0 means "the default", as a missing value does.
  auto page_size = size_read->value_or(0) == 0 ? default_page_size : std::min(**size_read, max_page_size);
  auto result = state.fleet.page_json(static_cast<int>(page), static_cast<int>(page_size));
  response res{http::status::ok, 11};
  res.set(http::field::content_type, "application/json; charset=utf-8");
  res.set(http::field::cache_control, "no-store");
  auto& body = res.body();
  body.reserve(result.items.size() + 96);
  body = "{\"items\":";
  body += result.items;
  body += ",\"totalCount\":" + std::to_string(result.total_count) + ",\"page\":" + std::to_string(page) +
          ",\"pageSize\":" + std::to_string(page_size) + "}";
  res.prepare_payload();
  return res;
}
}  // namespace

route_family vm_routes(service_state& state) {
  const route_kit kit{state};
  return {{{http::verb::get, "/api/vms", kit.guarded(rules::signed_in, fleet_page)}}, {}};
}
}  // namespace vt::demo
