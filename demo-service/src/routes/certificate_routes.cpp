/*
 * Lists, issues and revokes device certificates for virtual machines, each route behind the
 * machines super read or write rule. Issuing answers 201 with the certificate's JSON plus its PFX
 * bundle in base64 and the export password. Revoking answers 404 for unknown ids and 409 for ones
 * already revoked. Both issuing and a successful revoke write an audit entry carrying the
 * thumbprint.
 */
#include "routes/fleet_support.hpp"
#include "routes/route_tables.hpp"

#include <openssl/evp.h>

namespace vt::demo {
namespace {
// Padded standard base64 through OpenSSL; the buffer holds 4 characters per 3 input bytes rounded
// up (5 bytes give 8), and the returned count trims it to the characters written.
std::string base64(const std::string& raw) {
  std::string out(4 * ((raw.size() + 2) / 3), '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(raw.data()), static_cast<int>(raw.size()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}
}  // namespace

// The certificates tab of the Virtual Machines page: its tab at None closes it too.
route_family certificate_routes(service_state& state) {
  const route_kit kit{state};
  return {
      {
          {http::verb::get, "/api/vms/{vmId}/certificates",
           kit.guarded(rules::machines_super_read, reads::machine,
                       [&state](const route_call& c) {
                         json list = json::array();
                         for (const auto& cert : state.certificates.list(c.vm.id))
                           list.push_back(to_json(cert));
                         return json_response(http::status::ok, list);
                       })},
          {http::verb::post, "/api/vms/{vmId}/certificates",
           kit.guarded(rules::machines_super_write, reads::machine,
                       [&state](const route_call& c) {
                         // issue receives the whole machine record, and the new thumbprint goes
                         // into the audit metadata.
                         auto issued = state.certificates.issue(c.vm, c.rr.now);
                         record_audit(state, c, "DeviceCertificateIssued", c.vm.id, "Success",
                                      "thumbprint=" + issued.certificate.thumbprint);
                         auto answer = to_json(issued.certificate);
                         // The PFX bytes and their password are added on top of the certificate's
                         // JSON in this reply.
                         answer["pfxBase64"] = base64(issued.pfx);
                         answer["exportPassword"] = issued.export_password;
                         return json_response(http::status::created, answer);
                       })},
          {http::verb::post, "/api/vms/certificates/{certificateId}/revoke",
           kit.guarded(rules::machines_super_write,
                       [&state](const route_call& c) {
                         auto id = c.rr.param("certificateId");
                         // Looked up before revoking so the audit entry can name the machine and
                         // thumbprint; when the lookup finds nothing, the entry goes without them.
                         auto cert = state.certificates.find(id);
                         switch (state.certificates.revoke(id, c.rr.now)) {
                         case revoke_outcome::unknown:
                           return error_response(http::status::not_found, "No certificate has this id.",
                                                 "not_found");
                         case revoke_outcome::already_revoked:
                           return error_response(http::status::conflict,
                                                 "This certificate is already revoked.", "already_revoked");
                         case revoke_outcome::revoked:
                           break;
                         }
                         record_audit(state, c, "DeviceCertificateRevoked",
                                      cert ? std::optional{cert->vm_id} : std::nullopt, "Success",
                                      cert ? std::optional{"thumbprint=" + cert->thumbprint} : std::nullopt);
                         return no_content();
                       })},
      },
      {}};
}
}  // namespace vt::demo
