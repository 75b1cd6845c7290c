#include "routes/fleet_support.hpp"
#include "routes/route_tables.hpp"
#include "state/utc_text.hpp"

namespace vt::demo {
namespace {
constexpr int default_page_size = 25;
constexpr int max_page_size = 200;

std::string lower_copy(std::string s) {
  for (auto& c : s)
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// A query value that is present and not blank.
std::optional<std::string> filled(const route_request& rr, const char* key) {
  auto v = rr.query_value(key);
  if (!v || trim_spaces(*v).empty())
    return std::nullopt;
  return trim_spaces(*v);
}
} // namespace

route_table audit_routes(service_state& state) {
  return {
      {http::verb::get, "/api/audit-events",
       [&state](const route_request& rr) {
         auto who = authorize_admin(state, rr);
         if (!who)
           return who.error();
         audit_filter f;
         f.vm_id = filled(rr, "virtualMachineId");
         f.actor_id = filled(rr, "actorId");
         f.event_type = filled(rr, "eventType");
         // Everyone may read their own trail (My Account); the rest needs the Logs tab.
         if (f.actor_id != who->claims.sub)
           if (auto refusal = check_access(who->claims.role, who->tabs, access_rule{role_set::any_admin, "Logs", false}))
             return error_response(http::status::forbidden, *refusal, "forbidden");
         for (auto [key, target] : {std::pair{"fromUtc", &f.from}, std::pair{"toUtc", &f.to}}) {
           if (auto text = filled(rr, key)) {
             auto t = parse_utc(*text);
             if (!t)
               return bad_request_message(std::string{key} + " must be an ISO 8601 date-time with a time zone.");
             *target = *t;
           }
         }
         if (f.from && f.to && *f.to < *f.from)
           return bad_request_message("fromUtc must not be later than toUtc.");
         if (auto s = filled(rr, "search"))
           f.search = lower_copy(*s);
         if (auto p = rr.query_value("page")) {
           auto v = parse_whole_number(*p);
           if (!v || *v < 1 || *v > 1'000'000)
             return bad_request_message("The page must be a whole number from 1.");
           f.page = static_cast<int>(*v);
         }
         f.page_size = default_page_size;
         if (auto s = rr.query_value("pageSize")) {
           auto v = parse_whole_number(*s);
           if (!v || *v < 1)
             return bad_request_message("The page size must be a whole number from 1.");
           f.page_size = static_cast<int>(std::min<long long>(*v, max_page_size));
         }
         auto page = state.audit.query(f);
         json items = json::array();
         for (const auto& e : page.items)
           items.push_back(to_json(e));
         return json_response(http::status::ok, {{"items", std::move(items)},
                                                 {"totalCount", page.total_count},
                                                 {"page", f.page},
                                                 {"pageSize", f.page_size}});
       }},
  };
}
} // namespace vt::demo
