#include "routes/fleet_support.hpp"
#include "routes/route_tables.hpp"

#include <openssl/evp.h>

namespace vt::demo {
namespace {
// The certificates tab of the Virtual Machines page: its tab at None closes it too.
const access_rule super_rule{role_set::super_only, std::string{"VirtualMachines"}, false};
const access_rule super_write{role_set::super_only, std::string{"VirtualMachines"}, true};

std::string base64(const std::string& raw) {
  std::string out(4 * ((raw.size() + 2) / 3), '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(raw.data()), static_cast<int>(raw.size()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}
} // namespace

route_table certificate_routes(service_state& state) {
  return {
      {http::verb::get, "/api/vms/{vmId}/certificates",
       [&state](const route_request& rr) {
         auto who = authorize_admin(state, rr, super_rule);
         if (!who)
           return who.error();
         auto vm = find_vm(state, rr);
         if (!vm)
           return vm.error();
         json list = json::array();
         for (const auto& c : state.certificates.list(vm->id))
           list.push_back(to_json(c));
         return json_response(http::status::ok, list);
       }},
      {http::verb::post, "/api/vms/{vmId}/certificates",
       [&state](const route_request& rr) {
         auto who = authorize_admin(state, rr, super_write);
         if (!who)
           return who.error();
         auto vm = find_vm(state, rr);
         if (!vm)
           return vm.error();
         auto issued = state.certificates.issue(*vm, rr.now);
         record_audit(state, rr, *who, "DeviceCertificateIssued", vm->id, "Success",
                      "thumbprint=" + issued.certificate.thumbprint);
         auto answer = to_json(issued.certificate);
         answer["pfxBase64"] = base64(issued.pfx);
         answer["exportPassword"] = issued.export_password;
         return json_response(http::status::created, answer);
       }},
      {http::verb::post, "/api/vms/certificates/{certificateId}/revoke",
       [&state](const route_request& rr) {
         auto who = authorize_admin(state, rr, super_write);
         if (!who)
           return who.error();
         auto id = rr.param("certificateId");
         auto cert = state.certificates.find(id);
         switch (state.certificates.revoke(id, rr.now)) {
         case revoke_outcome::unknown:
           return error_response(http::status::not_found, "No certificate has this id.", "not_found");
         case revoke_outcome::already_revoked:
           return error_response(http::status::conflict, "This certificate is already revoked.", "already_revoked");
         case revoke_outcome::revoked:
           break;
         }
         record_audit(state, rr, *who, "DeviceCertificateRevoked", cert ? std::optional{cert->vm_id} : std::nullopt,
                      "Success", cert ? std::optional{"thumbprint=" + cert->thumbprint} : std::nullopt);
         return no_content();
       }},
  };
}
} // namespace vt::demo
