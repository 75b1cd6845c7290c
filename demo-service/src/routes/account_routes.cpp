#include "routes/route_support.hpp"
#include "routes/route_tables.hpp"

namespace vt::demo {
namespace {
json tab_list(const std::vector<std::pair<std::string, std::string>>& tabs) {
  json list = json::array();
  for (const auto& [t, l] : tabs)
    list.push_back({{"tab", t}, {"level", l}});
  return list;
}

const access_rule manage_admins{role_set::super_only, "Administrators", false};
const access_rule change_admins{role_set::super_only, "Administrators", true};

response unknown_admin() {
  return error_response(http::status::not_found, "Administrator not found.", "not_found");
}
} // namespace

route_table account_routes(service_state& state) {
  return {
      {http::verb::get, "/api/administrators/me",
       [&state](const route_request& rr) {
         auto who = authorize_admin(state, rr);
         if (!who)
           return who.error();
         auto admin = state.accounts.find_admin(who->claims.sub);
         return json_response(http::status::ok, to_json(*admin));
       }},
      {http::verb::get, "/api/administrators/me/capabilities",
       [&state](const route_request& rr) {
         auto who = authorize_admin(state, rr);
         if (!who)
           return who.error();
         return json_response(http::status::ok, {{"capabilities", *state.accounts.capabilities(who->claims.sub)}});
       }},
      {http::verb::get, "/api/administrators/{administratorId}/capabilities",
       [&state](const route_request& rr) {
         auto who = authorize_admin(state, rr, manage_admins);
         if (!who)
           return who.error();
         auto caps = state.accounts.capabilities(rr.param("administratorId"));
         if (!caps)
           return unknown_admin();
         return json_response(http::status::ok, {{"capabilities", *caps}});
       }},
      {http::verb::put, "/api/administrators/{administratorId}/capabilities",
       [&state](const route_request& rr) {
         auto who = authorize_admin(state, rr, change_admins);
         if (!who)
           return who.error();
         auto body = parse_json_object(rr.req);
         if (body.error)
           return *body.error;
         auto list = body.value->find("capabilities");
         if (list == body.value->end() || !list->is_array())
           return error_response(http::status::bad_request, "\"capabilities\" must be a list.", "invalid_request");
         std::vector<std::string> caps;
         for (const auto& c : *list) {
           if (!c.is_string())
             return error_response(http::status::bad_request, "Each capability must be a text.", "invalid_request");
           if (!is_capability(c.get<std::string>()))
             return error_response(http::status::bad_request, "Unknown capability: " + c.get<std::string>(),
                                   "unknown_capability");
           caps.push_back(c.get<std::string>());
         }
         auto stored = state.accounts.set_capabilities(rr.param("administratorId"), std::move(caps));
         if (!stored)
           return unknown_admin();
         return json_response(http::status::ok, {{"capabilities", *stored}});
       }},
      {http::verb::get, "/api/tab-permissions/me",
       [&state](const route_request& rr) {
         auto who = authorize_admin(state, rr);
         if (!who)
           return who.error();
         return json_response(http::status::ok, tab_list(*state.accounts.tab_permissions(who->claims.sub)));
       }},
      {http::verb::get, "/api/tab-permissions/administrator/{administratorId}",
       [&state](const route_request& rr) {
         auto who = authorize_admin(state, rr, manage_admins);
         if (!who)
           return who.error();
         auto tabs = state.accounts.tab_permissions(rr.param("administratorId"));
         if (!tabs)
           return unknown_admin();
         return json_response(http::status::ok, tab_list(*tabs));
       }},
      {http::verb::put, "/api/tab-permissions/administrator/{administratorId}",
       [&state](const route_request& rr) {
         auto who = authorize_admin(state, rr, change_admins);
         if (!who)
           return who.error();
         auto body = parse_json_object(rr.req);
         if (body.error)
           return *body.error;
         auto tab = text_member(*body.value, "tab");
         auto level = text_member(*body.value, "level");
         if (!tab || !is_tab_key(*tab))
           return error_response(http::status::bad_request, "Unknown tab.", "invalid_tab");
         if (!level || !is_access_level(*level))
           return error_response(http::status::bad_request, "The level must be None, ReadOnly or ReadWrite.",
                                 "invalid_level");
         auto id = rr.param("administratorId");
         if (!state.accounts.set_tab_permission(id, *tab, *level))
           return unknown_admin();
         return json_response(http::status::ok, tab_list(*state.accounts.tab_permissions(id)));
       }},
  };
}
} // namespace vt::demo
