/*
 * Two test-only routes that set fleet state directly, with no access rule. One attaches or
 * detaches an employee account on a machine; the other sets a machine's reported presence. Each
 * parses the body itself and returns its parse error unchanged.
 */
#include "routes/fleet_support.hpp"
#include "routes/route_tables.hpp"

namespace vt::demo {

route_table fleet_test_control_routes(service_state& state) {
  return {
      {http::verb::post, "/__test/vms/{vmId}/employee-account",
       [&state](const route_request& rr) {
         auto body = parse_json_object(rr.req);
         if (body.error)
           return *body.error;
         auto it = body.value->find("employeeAccountId");
         // The key must be present: null detaches, a non-empty text attaches, and an empty text or
         // any other type is a 400.
         if (it == body.value->end() || !(it->is_null() || (it->is_string() && !it->get<std::string>().empty())))
           return bad_request_message("\"employeeAccountId\" must be an account id, or null to detach.");
         std::optional<std::string> id;
         if (it->is_string())
           id = it->get<std::string>();
         if (!state.fleet.set_employee_account(rr.param("vmId"), std::move(id)))
           return vm_not_found();
         return no_content();
       }},
      {http::verb::post, "/__test/vms/{vmId}/presence",
       [&state](const route_request& rr) {
         auto body = parse_json_object(rr.req);
         if (body.error)
           return *body.error;
         auto st = text_member(*body.value, "notificationState");
         auto n = body.value->find("activeViewerCount");
         // The count is range-checked as long long (0..1000) before get<int> narrows it below, so
         // only values that fit in an int reach it.
         if (!st || st->empty() || n == body.value->end() || !n->is_number_integer() || n->get<long long>() < 0 ||
             n->get<long long>() > 1000)
           return bad_request_message(
               "Give \"notificationState\" (a text) and \"activeViewerCount\" (a whole number from 0).");
         // The machine's existence is checked only after the body has passed.
         if (!state.fleet.get(rr.param("vmId")))
           return vm_not_found();
         state.presence.set(rr.param("vmId"), {*st, n->get<int>()});
         return no_content();
       }},
  };
}
} // namespace vt::demo
