// Test control of the held installs and files: what the agents would send (new
// requests, a sent file, a machine's long software list), the approval timeout,
// and running the timers now or later than now.
#include "routes/approval_answers.hpp"
#include "routes/kit/guarded.hpp"
#include "routes/kit/json_body.hpp"
#include "routes/kit/machine_lookup.hpp"
#include "routes/kit/whole_number.hpp"
#include "routes/route_tables.hpp"
#include "state/random_ids.hpp"
#include "state/utc_text.hpp"

namespace vt::demo {
namespace {
using namespace std::chrono;

// Splits an optional body field three ways: absent takes the fallback, a string is used as given,
// and any other JSON type, null included, gives nullopt rather than an error.
std::optional<std::string> optional_text(const json& body, const char* key,
                                         const std::optional<std::string>& fallback) {
  auto it = body.find(key);
  if (it == body.end()) return fallback;
  if (it->is_string()) return it->get<std::string>();
  return std::nullopt;
}

// Where and when a request was held: the body's machine, `heldMinutesAgo` before the
// store's now (0 by default), and the machine's Windows account.
struct held_where {
  vm_record vm;
  system_clock::time_point at;
  std::string windows_user;
};

// Checks run in order: missing virtualMachineId, unknown machine (find_vm's response), then
// heldMinutesAgo outside 0 to 43200, which is 30 days.
std::expected<held_where, response> held_on(service_state& state, const json& body) {
  auto vm_id = text_member(body, "virtualMachineId");
  if (!vm_id) return std::unexpected(bad_request("\"virtualMachineId\" is required."));
  auto vm = find_vm(state, *vm_id);
  if (!vm) return std::unexpected(vm.error());
  auto ago =
      member_whole(body, "heldMinutesAgo", {0, 60 * 24 * 30}, "\"heldMinutesAgo\" must be 0 to 43200.");
  if (!ago) return std::unexpected(ago.error());
  // Counts back from the approval store's clock, the same clock run-timers advances from;
  // heldMinutesAgo 90 places the request an hour and a half before state.approvals.now().
  return held_where{*vm, state.approvals.now() - minutes(ago->value_or(0)), windows_account(*vm)};
}

std::optional<transfer_status> transfer_status_named(std::string_view text) {
  for (auto s : {transfer_status::pending, transfer_status::approved, transfer_status::denied,
                 transfer_status::expired, transfer_status::used})
    if (status_text(s) == text) return s;
  return std::nullopt;
}

response inject_install(service_state& state, const route_call& c) {
  auto held = held_on(state, c.body);
  if (!held) return held.error();
  install_request r;
  r.id = random_uuid();
  r.vm_id = held->vm.id;
  // A missing processName becomes Setup.exe, and the name also builds the default path, here
  // C:\Users\Public\Downloads\Setup.exe.
  r.process_name = text_member(c.body, "processName").value_or("Setup.exe");
  r.publisher = optional_text(c.body, "publisher", std::nullopt);
  r.file_path = optional_text(c.body, "filePath", "C:\\Users\\Public\\Downloads\\" + r.process_name);
  r.employee_name = optional_text(c.body, "employeeName", held->vm.employee_name);
  r.windows_user = optional_text(c.body, "windowsUser", held->windows_user);
  r.created = held->at;
  r.screenshot_ref = optional_text(c.body, "screenshotRef", std::nullopt);
  // A true snapshot makes install_json look up a nearby screenshot, but only when no screenshotRef
  // was given.
  r.snapshot_taken = c.body.value("snapshot", false);
  return json_response(http::status::created, install_json(state, state.approvals.add_install(std::move(r))));
}

response inject_transfer(service_state& state, const route_call& c) {
  auto held = held_on(state, c.body);
  if (!held) return held.error();
  // sizeBytes may go up to 2^50 and defaults to 1536 when absent.
  auto size = member_whole(c.body, "sizeBytes", {0, 1ull << 50}, "\"sizeBytes\" must be a whole number.");
  if (!size) return size.error();
  // A transfer can be injected in any status; every non-pending one gets its decided time set to
  // the held time.
  auto status = transfer_status_named(text_member(c.body, "status").value_or("Pending"));
  if (!status) return bad_request("status must be Pending, Approved, Denied, Expired or Used.");
  transfer_request t;
  t.id = random_uuid();
  t.vm_id = held->vm.id;
  t.status = *status;
  t.file_name = text_member(c.body, "fileName").value_or("archive.zip");
  t.size_bytes = static_cast<std::int64_t>(size->value_or(1536));
  t.detected_type = optional_text(c.body, "detectedType", "zip");
  t.site = optional_text(c.body, "site", "wetransfer.com");
  t.sha256 = text_member(c.body, "sha256").value_or(std::string(64, '0'));
  t.employee_name = optional_text(c.body, "employeeName", held->vm.employee_name);
  t.windows_user = optional_text(c.body, "windowsUser", held->windows_user);
  t.created = held->at;
  if (*status != transfer_status::pending) t.decided = held->at;
  t.screenshot_ref = optional_text(c.body, "screenshotRef", std::nullopt);
  t.snapshot_taken = c.body.value("snapshot", false);
  return json_response(http::status::created,
                       transfer_json(state, state.approvals.add_transfer(std::move(t))));
}
}  // namespace

// Opened with kit.open rather than guarded, so these routes name no access rule.
route_table approval_test_control(service_state& state) {
  const route_kit kit{state};
  return {
      {http::verb::post, "/__test/approvals/install-requests",
       kit.open(reads::body, [&state](const route_call& c) { return inject_install(state, c); })},
      {http::verb::post, "/__test/approvals/file-transfer-requests",
       kit.open(reads::body, [&state](const route_call& c) { return inject_transfer(state, c); })},
      {http::verb::post, "/__test/approvals/file-transfer-requests/{rid}/sent",
       kit.open(reads::nothing,
                [&state](const route_call& c) {
                  // The store's refusal status and message are passed through without a code
                  // argument, unlike the decision routes' refused().
                  auto sent = state.approvals.mark_sent(c.rr.param("rid"));
                  if (!sent)
                    return error_response(static_cast<http::status>(sent.error().status),
                                          sent.error().message);
                  return json_response(http::status::ok, transfer_json(state, *sent));
                })},
      {http::verb::post, "/__test/approvals/timeout",
       kit.open(reads::body,
                [&state](const route_call& c) {
                  // Required, 1 to 1440 minutes; it changes how long requests may wait before the
                  // timers act on them.
                  auto n = required_whole(c.body, "minutes", {1, 1440}, "\"minutes\" must be 1 to 1440.");
                  if (!n) return n.error();
                  state.approvals.set_timeout_minutes(static_cast<int>(*n));
                  return json_response(http::status::ok, {{"minutes", *n}});
                })},
      {http::verb::post, "/__test/approvals/run-timers",
       kit.open(reads::body,
                [&state](const route_call& c) {
                  auto later = member_whole(c.body, "advanceMinutes", {0, 60 * 24 * 30},
                                            "\"advanceMinutes\" must be 0 to 43200.");
                  if (!later) return later.error();
                  // Runs the timers at the store's now plus advanceMinutes, so tests can reach a
                  // timeout without waiting; the response reports run_timers' auto_denied and
                  // expired results.
                  auto run = state.approvals.run_timers(state.approvals.now() + minutes(later->value_or(0)));
                  return json_response(http::status::ok,
                                       {{"autoDenied", run.auto_denied}, {"expired", run.expired}});
                })},
      {http::verb::post, "/__test/approvals/vms/{vmId}/software",
       kit.open(reads::machine_and_body,
                [&state](const route_call& c) {
                  auto n = required_whole(c.body, "count", {0, 20000}, "\"count\" must be 0 to 20000.");
                  if (!n) return n.error();
                  // Sets the machine's software count (0 to 20000) and answers with what the store
                  // reports as installed.
                  auto installed = state.approvals.set_software_count(c.vm.id, *n);
                  return json_response(http::status::ok, {{"installed", installed}});
                })},
  };
}
}  // namespace vt::demo
