#include "http/character_count.hpp"
#include "routes/fleet_support.hpp"
#include "routes/route_tables.hpp"

namespace vt::demo {
namespace {
// The Virtual Machines page and its actions are a super administrator's, while
// that tab is open to them.
const access_rule super_rule{role_set::super_only, std::string{"VirtualMachines"}, false};
const access_rule super_write{role_set::super_only, std::string{"VirtualMachines"}, true};
// Registration is also offered on the Employees page to administrators who manage it.
const access_rule register_rule{role_set::managers, std::string{"Employees"}, true};

constexpr std::size_t min_password_length = 6;
constexpr std::size_t max_password_length = 128;
} // namespace

route_table vm_admin_routes(service_state& state) {
  return {
      {http::verb::post, "/api/vms",
       [&state](const route_request& rr) {
         auto who = authorize_admin(state, rr, register_rule);
         if (!who)
           return who.error();
         auto body = parse_json_object(rr.req);
         if (body.error)
           return *body.error;
         auto vm = read_registration(*body.value);
         if (!vm)
           return bad_request_message(vm.error());
         vm->id = random_uuid();
         if (auto admin = state.accounts.find_admin(who->claims.sub))
           vm->organization_id = admin->organization_id;
         auto name = vm->name;
         auto stored = state.fleet.add_if_name_free(std::move(*vm));
         if (!stored)
           return error_response(http::status::conflict, "A virtual machine named “" + name + "” already exists.",
                                 "duplicate_name");
         record_audit(state, rr, *who, "VmRegistered", stored->id, "Success",
                      "name=" + stored->name + "; address=" + stored->tailscale_address);
         return json_response(http::status::created, to_json(*stored));
       }},
      {http::verb::delete_, "/api/vms/{vmId}",
       [&state](const route_request& rr) {
         auto who = authorize_admin(state, rr, super_write);
         if (!who)
           return who.error();
         auto vm = find_vm(state, rr);
         if (!vm)
           return vm.error();
         if (vm->employee_account_id) {
           std::string whose;
           if (auto emp = state.accounts.find_employee(*vm->employee_account_id))
             whose = " (" + emp->display_name + ")";
           record_audit(state, rr, *who, "VmDeleted", vm->id, "Failed", "An employee account is attached.");
           return error_response(http::status::conflict,
                                 "This machine has an employee account attached" + whose +
                                     ". Delete that account from Employees first, then delete the machine.",
                                 "employee_attached");
         }
         if (!state.fleet.remove(vm->id))
           return vm_not_found();
         state.vm_secrets.forget(vm->id);
         state.certificates.forget(vm->id);
         state.presence.forget(vm->id);
         record_audit(state, rr, *who, "VmDeleted", vm->id, "Success", "name=" + vm->name + "; code=" + vm->vm_code);
         return no_content();
       }},
      {http::verb::post, "/api/vms/{vmId}/disconnect",
       [&state](const route_request& rr) {
         auto who = authorize_admin(state, rr, super_write);
         if (!who)
           return who.error();
         auto vm = find_vm(state, rr);
         if (!vm)
           return vm.error();
         // The agent's last contact stays what it was: disconnecting is not contact.
         auto updated = state.fleet.update_status(vm->id, "Offline", std::nullopt);
         if (!updated)
           return vm_not_found();
         state.presence.forget(vm->id);
         if (state.status_publisher)
           state.status_publisher(*updated);
         record_audit(state, rr, *who, "VmForceDisconnected", vm->id, "Success", "previous status=" + vm->status);
         return no_content();
       }},
      {http::verb::get, "/api/vms/{vmId}/uninstall-password",
       [&state](const route_request& rr) {
         auto who = authorize_admin(state, rr, super_rule);
         if (!who)
           return who.error();
         auto vm = find_vm(state, rr);
         if (!vm)
           return vm.error();
         auto pw = state.vm_secrets.uninstall_password(vm->id);
         return json_response(http::status::ok, {{"uninstallPassword", pw ? json(*pw) : json(nullptr)}});
       }},
      {http::verb::put, "/api/vms/{vmId}/uninstall-password",
       [&state](const route_request& rr) {
         auto who = authorize_admin(state, rr, super_write);
         if (!who)
           return who.error();
         auto vm = find_vm(state, rr);
         if (!vm)
           return vm.error();
         auto body = parse_json_object(rr.req);
         if (body.error)
           return *body.error;
         auto it = body.value->find("password");
         if (it == body.value->end())
           return bad_request_message("Give \"password\": a text of at least 6 characters, or null to clear it.");
         std::optional<std::string> password;
         if (!it->is_null()) {
           if (!it->is_string())
             return bad_request_message("\"password\" must be a text, or null to clear it.");
           password = trim_spaces(it->get<std::string>());
           const auto length = count_characters(*password);
           if (!length)
             return bad_request_message("The uninstall password is not valid UTF-8 text.");
           if (*length < min_password_length)
             return bad_request_message("The uninstall password must be at least 6 characters long.");
           if (*length > max_password_length)
             return bad_request_message("The uninstall password may be at most 128 characters long.");
         }
         bool clearing = !password;
         state.vm_secrets.set_uninstall_password(vm->id, std::move(password));
         // The event says that it changed, never what to.
         record_audit(state, rr, *who, "UninstallPasswordChanged", vm->id, "Success",
                      clearing ? "cleared" : "set");
         return no_content();
       }},
      {http::verb::post, "/api/vms/{vmId}/enrollment-tokens",
       [&state](const route_request& rr) {
         auto who = authorize_admin(state, rr, super_write);
         if (!who)
           return who.error();
         auto vm = find_vm(state, rr);
         if (!vm)
           return vm.error();
         auto issued = state.vm_secrets.issue_token(vm->id, rr.now);
         record_audit(state, rr, *who, "EnrollmentTokenGenerated", vm->id, "Success",
                      "expires=" + format_utc(issued.expires));
         return json_response(http::status::created, {{"token", issued.token},
                                                      {"expiresUtc", format_utc(issued.expires)},
                                                      {"virtualMachineId", vm->id}});
       }},
      {http::verb::get, "/api/vms/{vmId}/presence",
       [&state](const route_request& rr) {
         auto who = authorize_admin(state, rr, access_rule{role_set::managers, std::nullopt, false});
         if (!who)
           return who.error();
         auto vm = find_vm(state, rr);
         if (!vm)
           return vm.error();
         auto p = state.presence.of(*vm);
         return json_response(http::status::ok, {{"virtualMachineId", vm->id},
                                                 {"notificationState", p.notification_state},
                                                 {"activeViewerCount", p.active_viewer_count}});
       }},
  };
}
} // namespace vt::demo
