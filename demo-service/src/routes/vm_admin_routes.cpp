/*
 * Administers registered machines: registering one under the caller's organization with a name not
 * yet taken, deleting one, forcing it offline, reading or setting its uninstall password, issuing
 * enrollment tokens and reading its presence. Each route passes its rule to kit.guarded, and
 * handlers with {vmId} work on the machine given as c.vm. Deletion is refused while an employee
 * account is attached, and that refusal is audited as Failed. Successful changes go to the audit
 * trail through record_audit. The table is returned together with the machine test-control routes
 * as one route family.
 */
#include "http/character_count.hpp"
#include "routes/fleet_support.hpp"
#include "routes/kit/guarded.hpp"
#include "routes/kit/machine_lookup.hpp"
#include "routes/route_tables.hpp"

namespace vt::demo {
namespace {
// Both limits count characters after trimming spaces, not bytes; six two-byte characters pass even
// though they take twelve bytes.
constexpr std::size_t min_password_length = 6;
constexpr std::size_t max_password_length = 128;
}  // namespace

route_family vm_admin_routes(service_state& state) {
  const route_kit kit{state};
  route_table routes{
      {http::verb::post, "/api/vms",
       kit.guarded(rules::machine_registration, reads::body,
                   [&state](const route_call& c) {
                     auto vm = read_registration(c.body);
                     // read_registration's message becomes the 400 text.
                     if (!vm) return bad_request(vm.error());
                     // The id is always assigned here, whatever the body holds.
                     vm->id = random_uuid();
                     // The organization is set only when the caller's sub names an admin;
                     // otherwise it stays as read_registration left it.
                     if (auto admin = state.accounts.find_admin(c.who.claims.sub))
                       vm->organization_id = admin->organization_id;
                     // The name is copied first because vm is moved into the store and the
                     // conflict message still needs it.
                     auto name = vm->name;
                     // add_if_name_free gives an empty result when the name is taken, which
                     // becomes the 409.
                     auto stored = state.fleet.add_if_name_free(std::move(*vm));
                     if (!stored)
                       return error_response(http::status::conflict,
                                             "A virtual machine named “" + name + "” already exists.",
                                             "duplicate_name");
                     record_audit(state, c, "VmRegistered", stored->id, "Success",
                                  "name=" + stored->name + "; address=" + stored->tailscale_address);
                     return json_response(http::status::created, to_json(*stored));
                   })},
      {http::verb::delete_, "/api/vms/{vmId}",
       kit.guarded(
           rules::machines_super_write, reads::machine,
           [&state](const route_call& c) {
             const auto& vm = c.vm;
             // An attached account blocks deletion. The account's display name is added to the
             // message only when the account can still be found.
             if (vm.employee_account_id) {
               std::string whose;
               if (auto emp = state.accounts.find_employee(*vm.employee_account_id))
                 whose = " (" + emp->display_name + ")";
               record_audit(state, c, "VmDeleted", vm.id, "Failed", "An employee account is attached.");
               return error_response(http::status::conflict,
                                     "This machine has an employee account attached" + whose +
                                         ". Delete that account from Employees first, then delete the "
                                         "machine.",
                                     "employee_attached");
             }
             // Every store that keeps something of the machine forgets it with it.
             if (!state.delete_machine(vm.id)) return vm_not_found();
             record_audit(state, c, "VmDeleted", vm.id, "Success",
                          "name=" + vm.name + "; code=" + vm.vm_code);
             return no_content();
           })},
      {http::verb::post, "/api/vms/{vmId}/disconnect",
       kit.guarded(rules::machines_super_write, reads::machine,
                   [&state](const route_call& c) {
                     // The agent's last contact stays what it was: disconnecting is not contact.
                     auto updated = state.fleet.update_status(c.vm.id, "Offline", std::nullopt);
                     // The status is set to Offline first. Only if that succeeds is presence
                     // forgotten and the updated machine published, when a publisher is set.
                     if (!updated) return vm_not_found();
                     state.presence.forget(c.vm.id);
                     if (state.status_publisher) state.status_publisher(*updated);
                     // The previous status is read from c.vm, which holds the machine as it was
                     // before this update.
                     record_audit(state, c, "VmForceDisconnected", c.vm.id, "Success",
                                  "previous status=" + c.vm.status);
                     return no_content();
                   })},
      {http::verb::get, "/api/vms/{vmId}/uninstall-password",
       kit.guarded(rules::machines_super_read, reads::machine,
                   [&state](const route_call& c) {
                     // When no password is set, the answer is "uninstallPassword": null.
                     auto pw = state.vm_secrets.uninstall_password(c.vm.id);
                     return json_response(http::status::ok,
                                          {{"uninstallPassword", pw ? json(*pw) : json(nullptr)}});
                   })},
      {http::verb::put, "/api/vms/{vmId}/uninstall-password",
       kit.guarded(rules::machines_super_write, reads::machine_and_body,
                   [&state](const route_call& c) {
                     auto it = c.body.find("password");
                     // An absent key is a 400, while an explicit null clears the password.
                     if (it == c.body.end())
                       return bad_request(
                           "Give \"password\": a text of at least 6 characters, or null to clear it.");
                     std::optional<std::string> password;
                     if (!it->is_null()) {
                       if (!it->is_string())
                         return bad_request("\"password\" must be a text, or null to clear it.");
                       // Trimming happens before counting, so surrounding spaces neither count
                       // toward the limits nor get stored.
                       password = trim_spaces(it->get<std::string>());
                       const auto length = count_characters(*password);
                       // count_characters gives no length for invalid UTF-8, which is refused
                       // before the length checks.
                       if (!length) return bad_request("The uninstall password is not valid UTF-8 text.");
                       if (*length < min_password_length)
                         return bad_request("The uninstall password must be at least 6 characters long.");
                       if (*length > max_password_length)
                         return bad_request("The uninstall password may be at most 128 characters long.");
                     }
                     // Whether the password is being cleared is recorded before password is moved
                     // into the store.
                     bool clearing = !password;
                     state.vm_secrets.set_uninstall_password(c.vm.id, std::move(password));
                     // The event says that it changed, never what to.
                     record_audit(state, c, "UninstallPasswordChanged", c.vm.id, "Success",
                                  clearing ? "cleared" : "set");
                     return no_content();
                   })},
      {http::verb::post, "/api/vms/{vmId}/enrollment-tokens",
       kit.guarded(rules::machines_super_write, reads::machine,
                   [&state](const route_call& c) {
                     // The token is issued at the request's time; the audit and the response both
                     // show the expiry that comes back with it.
                     auto issued = state.vm_secrets.issue_token(c.vm.id, c.rr.now);
                     record_audit(state, c, "EnrollmentTokenGenerated", c.vm.id, "Success",
                                  "expires=" + format_utc(issued.expires));
                     return json_response(http::status::created, {{"token", issued.token},
                                                                  {"expiresUtc", format_utc(issued.expires)},
                                                                  {"virtualMachineId", c.vm.id}});
                   })},
      {http::verb::get, "/api/vms/{vmId}/presence",
       kit.guarded(rules::presence_read, reads::machine,
                   [&state](const route_call& c) {
                     auto p = state.presence.of(c.vm);
                     return json_response(http::status::ok, {{"virtualMachineId", c.vm.id},
                                                             {"notificationState", p.notification_state},
                                                             {"activeViewerCount", p.active_viewer_count}});
                   })},
  };
  return {std::move(routes), vm_admin_test_control(state)};
}
}  // namespace vt::demo
