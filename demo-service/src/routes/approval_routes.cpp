// Held installs and file transfers: the lists the console polls, a machine's
// requests and software, and the decisions on them.
#include "routes/approval_answers.hpp"
#include "routes/fleet_support.hpp"
#include "routes/kit/guarded.hpp"
#include "routes/route_tables.hpp"

namespace vt::demo {
namespace {

// Passes the store's status and message through; 404 gets the code not_found and any other status
// gets not_pending.
response refused(const decision_refusal& r) {
  return error_response(static_cast<http::status>(r.status), r.message,
                        r.status == 404 ? "not_found" : "not_pending");
}

// An absent status lists the machine's installs in every status; a status that is present but not
// one of the known names answers 400.
response machine_installs(service_state& state, const route_call& c) {
  std::optional<install_status> status;
  if (auto text = c.rr.query_value("status")) {
    status = install_status_named(*text);
    if (!status) return bad_request("status must be Pending, Approved, Denied or AutoDenied.");
  }
  return json_response(http::status::ok, installs_json(state, state.approvals.installs(c.vm.id, status)));
}

// Approve and deny share this handler and differ only in the flag given to the store and the audit
// event name; the request id comes from the {rid} path segment.
route_handler decide_install(const route_kit& kit, service_state& state, bool approve) {
  return kit.guarded(rules::approvals_decide, [&state, approve](const route_call& c) {
    auto decided = state.approvals.decide_install(c.rr.param("rid"), approve);
    if (!decided) return refused(decided.error());
    // The audit entry is written only after the store accepted the decision, so a refused decision
    // leaves no trail entry.
    record_audit(state, c, approve ? "InstallRequestApproved" : "InstallRequestDenied", decided->vm_id,
                 "Success", "process=" + decided->process_name);
    // Answers with the decided request as the store returned it, passed through install_json so a
    // snapshot still gets its screenshot reference.
    return json_response(http::status::ok, install_json(state, *decided));
  });
}

route_handler decide_transfer(const route_kit& kit, service_state& state, bool approve) {
  return kit.guarded(rules::approvals_decide, [&state, approve](const route_call& c) {
    auto decided = state.approvals.decide_transfer(c.rr.param("rid"), approve);
    if (!decided) return refused(decided.error());
    // The transfer's hash is written into the audit detail next to its file name.
    record_audit(state, c, approve ? "FileTransferApproved" : "FileTransferDenied", decided->vm_id, "Success",
                 "file=" + decided->file_name + "; sha256=" + decided->sha256);
    return json_response(http::status::ok, transfer_json(state, *decided));
  });
}
}  // namespace

// The install and transfer routes are the family's guarded table; the test-control routes travel
// as its second table.
route_family approval_routes(service_state& state) {
  const route_kit kit{state};
  return {
      {
          {http::verb::get, "/api/install-requests/pending",
           kit.guarded(rules::machines_read,
                       [&state](const route_call&) {
                         // The console's pending lists span every machine (no machine filter) and
                         // leave the filtering by status to the store.
                         return json_response(
                             http::status::ok,
                             installs_json(state,
                                           state.approvals.installs(std::nullopt, install_status::pending)));
                       })},
          {http::verb::get, "/api/file-transfer-requests/pending",
           kit.guarded(rules::machines_read,
                       [&state](const route_call&) {
                         return json_response(
                             http::status::ok,
                             transfers_json(
                                 state, state.approvals.transfers(std::nullopt, transfer_status::pending)));
                       })},
          {http::verb::get, "/api/vms/{vmId}/install-requests",
           kit.guarded(rules::machines_read, reads::machine,
                       [&state](const route_call& c) { return machine_installs(state, c); })},
          {http::verb::get, "/api/vms/{vmId}/file-transfer-requests",
           kit.guarded(rules::machines_read, reads::machine,
                       [&state](const route_call& c) {
                         // Unlike installs, a machine's transfer list takes no status filter.
                         return json_response(
                             http::status::ok,
                             transfers_json(state, state.approvals.transfers(c.vm.id, std::nullopt)));
                       })},
          {http::verb::get, "/api/vms/{vmId}/software",
           kit.guarded(rules::machines_read, reads::machine,
                       [&state](const route_call& c) {
                         json list = json::array();
                         for (const auto& app : state.approvals.software(c.vm.id))
                           list.push_back(to_json(app));
                         return json_response(http::status::ok, list);
                       })},
          {http::verb::get, "/api/vms/{vmId}/software/daily",
           kit.guarded(rules::machines_read, reads::machine,
                       [&state](const route_call& c) {
                         // daily_report's result is sent as it is, with no conversion here.
                         return json_response(http::status::ok, state.approvals.daily_report(c.vm.id));
                       })},
          {http::verb::post, "/api/install-requests/{rid}/approve", decide_install(kit, state, true)},
          {http::verb::post, "/api/install-requests/{rid}/deny", decide_install(kit, state, false)},
          {http::verb::post, "/api/file-transfer-requests/{rid}/approve", decide_transfer(kit, state, true)},
          {http::verb::post, "/api/file-transfer-requests/{rid}/deny", decide_transfer(kit, state, false)},
      },
      approval_test_control(state)};
}
}  // namespace vt::demo
