#include "routes/kit/guarded.hpp"
#include "routes/kit/json_body.hpp"
#include "routes/route_tables.hpp"

namespace vt::demo {
namespace {
json tab_list(const std::vector<std::pair<std::string, std::string>>& tabs) {
  json list = json::array();
  for (const auto& [t, l] : tabs)
    list.push_back({{"tab", t}, {"level", l}});
  return list;
}

response unknown_admin() {
  return error_response(http::status::not_found, "Administrator not found.", "not_found");
}
} // namespace

route_family account_routes(service_state& state) {
  const route_kit kit{state};
  return {{
      {http::verb::get, "/api/administrators/me",
       kit.guarded(rules::signed_in,
                   [&state](const route_call& c) {
                     return json_response(http::status::ok, to_json(*state.accounts.find_admin(c.who.claims.sub)));
                   })},
      {http::verb::get, "/api/administrators/me/capabilities",
       kit.guarded(rules::signed_in,
                   [](const route_call& c) {
                     return json_response(http::status::ok, {{"capabilities", c.who.capabilities}});
                   })},
      {http::verb::get, "/api/administrators/{administratorId}/capabilities",
       kit.guarded(rules::administrators_read,
                   [&state](const route_call& c) {
                     auto caps = state.accounts.capabilities(c.rr.param("administratorId"));
                     if (!caps)
                       return unknown_admin();
                     return json_response(http::status::ok, {{"capabilities", *caps}});
                   })},
      {http::verb::put, "/api/administrators/{administratorId}/capabilities",
       kit.guarded(rules::administrators_write, reads::body,
                   [&state](const route_call& c) {
                     auto list = c.body.find("capabilities");
                     if (list == c.body.end() || !list->is_array())
                       return bad_request("\"capabilities\" must be a list.");
                     std::vector<std::string> caps;
                     for (const auto& cap : *list) {
                       if (!cap.is_string())
                         return bad_request("Each capability must be a text.");
                       if (!is_capability(cap.get<std::string>()))
                         return error_response(http::status::bad_request,
                                               "Unknown capability: " + cap.get<std::string>(), "unknown_capability");
                       caps.push_back(cap.get<std::string>());
                     }
                     auto stored = state.accounts.set_capabilities(c.rr.param("administratorId"), std::move(caps));
                     if (!stored)
                       return unknown_admin();
                     return json_response(http::status::ok, {{"capabilities", *stored}});
                   })},
      {http::verb::get, "/api/tab-permissions/me",
       kit.guarded(rules::signed_in,
                   [&state](const route_call& c) {
                     return json_response(http::status::ok,
                                          tab_list(*state.accounts.tab_permissions(c.who.claims.sub)));
                   })},
      {http::verb::get, "/api/tab-permissions/administrator/{administratorId}",
       kit.guarded(rules::administrators_read,
                   [&state](const route_call& c) {
                     auto tabs = state.accounts.tab_permissions(c.rr.param("administratorId"));
                     if (!tabs)
                       return unknown_admin();
                     return json_response(http::status::ok, tab_list(*tabs));
                   })},
      {http::verb::put, "/api/tab-permissions/administrator/{administratorId}",
       kit.guarded(rules::administrators_write, reads::body,
                   [&state](const route_call& c) {
                     auto tab = text_member(c.body, "tab");
                     auto level = text_member(c.body, "level");
                     if (!tab || !is_tab_key(*tab))
                       return error_response(http::status::bad_request, "Unknown tab.", "invalid_tab");
                     if (!level || !is_access_level(*level))
                       return error_response(http::status::bad_request,
                                             "The level must be None, ReadOnly or ReadWrite.", "invalid_level");
                     auto id = c.rr.param("administratorId");
                     if (!state.accounts.set_tab_permission(id, *tab, *level))
                       return unknown_admin();
                     return json_response(http::status::ok, tab_list(*state.accounts.tab_permissions(id)));
                   })},
  }, {}};
}
} // namespace vt::demo
