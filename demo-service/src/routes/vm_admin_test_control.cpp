// Test control of the machine actions: attach an employee account (which blocks
// deletion) and set a machine's presence.
#include "routes/kit/guarded.hpp"
#include "routes/kit/json_body.hpp"
#include "routes/kit/whole_number.hpp"
#include "routes/route_tables.hpp"

namespace vt::demo {

route_table vm_admin_test_control(service_state& state) {
  const route_kit kit{state};
  return {
      {http::verb::post, "/__test/vms/{vmId}/employee-account",
       kit.open(reads::machine_and_body,
                [&state](const route_call& c) {
                  // Only a non-empty string or null is accepted; an absent key, an empty string or
                  // a number gets the 400.
                  auto it = c.body.find("employeeAccountId");
                  if (it == c.body.end() ||
                      !(it->is_null() || (it->is_string() && !it->get<std::string>().empty())))
                    return bad_request("\"employeeAccountId\" must be an account id, or null to detach.");
                  std::optional<std::string> id;
                  // Null leaves id empty, which detaches the account. A string is stored without
                  // checking that such an account exists.
                  if (it->is_string()) id = it->get<std::string>();
                  state.fleet.set_employee_account(c.vm.id, std::move(id));
                  return no_content();
                })},
      {http::verb::post, "/__test/vms/{vmId}/presence",
       kit.open(
           reads::machine_and_body,
           [&state](const route_call& c) {
             // One message serves every failure, whether the text or the count is wrong.
             constexpr std::string_view wrong =
                 "Give \"notificationState\" (a text) and \"activeViewerCount\" (a whole number from 0).";
             auto st = text_member(c.body, "notificationState");
             if (!st || st->empty()) return bad_request(wrong);
             // The count must be 0 to 1000; the pair replaces the machine's presence.
             auto n = required_whole(c.body, "activeViewerCount", {0, 1000}, wrong);
             if (!n) return n.error();
             state.presence.set(c.vm.id, {*st, static_cast<int>(*n)});
             return no_content();
           })},
  };
}
}  // namespace vt::demo
