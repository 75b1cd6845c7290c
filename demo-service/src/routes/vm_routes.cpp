#include "routes/route_support.hpp"
#include "routes/route_tables.hpp"

#include <charconv>

namespace vt::demo {
namespace {
constexpr int default_page_size = 200;
constexpr int max_page_size = 500;

std::optional<long long> parse_int(const std::string& text) {
  long long v = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc{} || p != text.data() + text.size())
    return std::nullopt;
  return v;
}
} // namespace

route_table vm_routes(service_state& state) {
  return {
      {http::verb::get, "/api/vms",
       [&state](const route_request& rr) {
         auto who = authorize_admin(state, rr);
         if (!who)
           return who.error();
         long long page = 1, page_size = default_page_size;
         if (auto p = rr.query_value("page")) {
           auto v = parse_int(*p);
           if (!v || *v < 1)
             return error_response(http::status::bad_request, "The page must be a whole number from 1.",
                                   "invalid_page");
           page = *v;
         }
         if (auto s = rr.query_value("pageSize")) {
           auto v = parse_int(*s);
           if (!v || *v < 0)
             return error_response(http::status::bad_request, "The page size must be a whole number.",
                                   "invalid_page_size");
           // 0 means "the default", as a missing value does.
           page_size = *v == 0 ? default_page_size : std::min<long long>(*v, max_page_size);
         }
         if (page > 1'000'000)
           page = 1'000'000; // far past any fleet: an empty page, without overflow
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
       }},
  };
}
} // namespace vt::demo
