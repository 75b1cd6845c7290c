/*
 * Builds the account routes: a caller's own profile, capabilities and tab permissions, and reading
 * or replacing those of another administrator named by {administratorId}. Every route goes through
 * kit.guarded. The "me" routes need only a signed-in caller and key the store by the token's sub
 * claim, while the by-id routes need administrators_read or administrators_write. Writes check the
 * whole body before touching state.accounts. The by-id handlers route their store call through
 * of_administrator, so an unknown administrator answers 404 in one place. The family's second
 * route table is left empty.
 */
#include "routes/kit/guarded.hpp"
#include "routes/kit/json_body.hpp"
#include "routes/route_tables.hpp"

namespace vt::demo {
namespace {
// Turns (tab, level) pairs into a JSON array of {tab, level} objects in the pairs' order; an empty
// list gives [].
json tab_list(const std::vector<std::pair<std::string, std::string>>& tabs) {
  json list = json::array();
  for (const auto& [t, l] : tabs) list.push_back({{"tab", t}, {"level", l}});
  return list;
}

// What `read` finds of the route's {administratorId}, or 404.
template <class Read> response of_administrator(const route_call& c, Read read) {
  // The read callback may also write, as the PUT routes do, so a write aimed at an unknown id is
  // answered 404 through the same path.
  auto found = read(c.rr.param("administratorId"));
  if (!found) return error_response(http::status::not_found, "Administrator not found.", "not_found");
  return json_response(http::status::ok, *found);
}
}  // namespace

route_family account_routes(service_state& state) {
  const route_kit kit{state};
  return {
      {
          {http::verb::get, "/api/administrators/me",
           kit.guarded(rules::signed_in,
                       [&state](const route_call& c) {
                         return json_response(http::status::ok,
                                              to_json(*state.accounts.find_admin(c.who.claims.sub)));
                       })},
          {http::verb::get, "/api/administrators/me/capabilities",
           kit.guarded(rules::signed_in,
                       [](const route_call& c) {
                         // Answers from the capabilities already attached to the caller's identity
                         // by the guard, without reading the account store.
                         return json_response(http::status::ok, {{"capabilities", c.who.capabilities}});
                       })},
          {http::verb::get, "/api/administrators/{administratorId}/capabilities",
           kit.guarded(rules::administrators_read,
                       [&state](const route_call& c) {
                         // A null result from capabilities(id) means no such administrator; a
                         // found list is wrapped as {"capabilities": [...]}.
                         return of_administrator(c, [&](const std::string& id) -> std::optional<json> {
                           auto caps = state.accounts.capabilities(id);
                           return caps ? std::optional<json>{{{"capabilities", *caps}}} : std::nullopt;
                         });
                       })},
          {http::verb::put, "/api/administrators/{administratorId}/capabilities",
           kit.guarded(rules::administrators_write, reads::body,
                       [&state](const route_call& c) {
                         // The body must carry a capabilities key holding an array; a missing key
                         // or any other JSON type is rejected before any element is examined.
                         auto list = c.body.find("capabilities");
                         if (list == c.body.end() || !list->is_array())
                           return bad_request("\"capabilities\" must be a list.");
                         std::vector<std::string> caps;
                         // The first non-string or unknown capability ends the request with 400,
                         // so nothing is stored unless every element passes. An empty array
                         // passes, and duplicates are passed on as given.
                         for (const auto& cap : *list) {
                           if (!cap.is_string()) return bad_request("Each capability must be a text.");
                           if (!is_capability(cap.get<std::string>()))
                             return error_response(http::status::bad_request,
                                                   "Unknown capability: " + cap.get<std::string>(),
                                                   "unknown_capability");
                           caps.push_back(cap.get<std::string>());
                         }
                         // set_capabilities runs only after the whole list validated; an empty
                         // result becomes 404, otherwise the list the store returns is echoed
                         // back.
                         return of_administrator(c, [&](const std::string& id) -> std::optional<json> {
                           auto stored = state.accounts.set_capabilities(id, std::move(caps));
                           return stored ? std::optional<json>{{{"capabilities", *stored}}} : std::nullopt;
                         });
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
                         return of_administrator(c, [&](const std::string& id) -> std::optional<json> {
                           auto tabs = state.accounts.tab_permissions(id);
                           return tabs ? std::optional<json>{tab_list(*tabs)} : std::nullopt;
                         });
                       })},
          {http::verb::put, "/api/tab-permissions/administrator/{administratorId}",
           kit.guarded(rules::administrators_write, reads::body,
                       [&state](const route_call& c) {
                         // Tab and level are checked against their known values before the
                         // administrator is looked up, so a bad body gets 400 even for an unknown
                         // id.
                         auto tab = text_member(c.body, "tab");
                         auto level = text_member(c.body, "level");
                         if (!tab || !is_tab_key(*tab))
                           return error_response(http::status::bad_request, "Unknown tab.", "invalid_tab");
                         if (!level || !is_access_level(*level))
                           return error_response(http::status::bad_request,
                                                 "The level must be None, ReadOnly or ReadWrite.",
                                                 "invalid_level");
                         return of_administrator(c, [&](const std::string& id) -> std::optional<json> {
                           // A false from set_tab_permission is answered 404; on success the
                           // administrator's whole updated tab list is returned, not just the
                           // changed tab.
                           if (!state.accounts.set_tab_permission(id, *tab, *level)) return std::nullopt;
                           return tab_list(*state.accounts.tab_permissions(id));
                         });
                       })},
      },
      {}};
}
}  // namespace vt::demo
