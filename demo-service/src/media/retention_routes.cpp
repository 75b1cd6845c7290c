// The data-retention calls: the overview, saving a policy (409 with the impact
// when it would delete saved files at once), and the preview and bulk deletion
// of recordings and screenshots with their background jobs.
#include "media/retention_service.hpp"
#include "routes/fleet_support.hpp"
#include "routes/kit/guarded.hpp"
#include "routes/kit/json_body.hpp"
#include "routes/kit/whole_number.hpp"

#include <algorithm>

namespace vt::demo::media {
namespace {

// Any kind that is not a recording is named "screenshots". The text serves both the route paths
// and the messages.
std::string plural_kind(media_kind kind) {
  return kind == media_kind::recording ? "recordings" : "screenshots";
}

// Turns the {kind} path segment into a kind. Any other text, singular forms included, gives
// nullopt, and the caller answers 400.
std::optional<media_kind> kind_of_path(const std::string& text) {
  if (text == "recordings") return media_kind::recording;
  if (text == "screenshots") return media_kind::screenshot;
  return std::nullopt;
}

json utc_or_null(const std::optional<sys_time>& t) { return t ? json(utc_text(*t)) : json(nullptr); }

json policy_json(const retention_policy& p) {
  return {{"enabled", p.enabled},
          {"hours", p.hours},
          {"isDefault", p.is_default},
          {"updatedUtc", utc_or_null(p.updated)}};
}

json tally_json(const media_tally& t) { return {{"count", t.count}, {"bytes", t.bytes}}; }

json run_json(const std::optional<cleanup_run>& run) {
  if (!run) return nullptr;
  return {{"utc", utc_text(run->when)}, {"removed", run->removed}, {"bytes", run->bytes}};
}

// Collects the overview: both policies, the count and bytes stored per kind, each kind's last
// cleanup run (null before the first), the sweep interval and the storage-deletion figures for
// pending and failing removals.
json overview_json(retention_service& r) {
  auto& book = r.book();
  auto storage = r.storage().figures();
  return {{"recordings", policy_json(book.policy(media_kind::recording))},
          {"screenshots", policy_json(book.policy(media_kind::screenshot))},
          {"recordingStorage", tally_json(r.stored(media_kind::recording))},
          {"screenshotStorage", tally_json(r.stored(media_kind::screenshot))},
          {"lastRecordingsRun", run_json(book.last_run(media_kind::recording))},
          {"lastScreenshotsRun", run_json(book.last_run(media_kind::screenshot))},
          {"sweepIntervalMinutes", book.sweep_minutes()},
          {"pendingStorageDeletions", storage.pending},
          {"pendingStorageBytes", storage.pending_bytes},
          {"failingStorageDeletions", storage.failing}};
}

json job_json(const job_snapshot& s) {
  return {{"status", s.status},          {"processedItems", s.processed},
          {"totalItems", s.total},       {"bytesFreed", s.bytes_freed},
          {"scopeLabel", s.scope_label}, {"error", s.error ? json(*s.error) : json(nullptr)}};
}

// "3 hours", "1 day", "30 days": how the impact message names a period.
std::string period_text(int hours) {
  // Whole days are named in days: 48 gives "2 days" and 24 gives "1 day", while 36 falls through
  // to "36 hours".
  if (hours % 24 == 0) {
    auto days = hours / 24;
    return std::to_string(days) + (days == 1 ? " day" : " days");
  }
  return std::to_string(hours) + (hours == 1 ? " hour" : " hours");
}

response save_policy(retention_service& r, media_kind kind, const route_call& c) {
  const auto& b = c.body;
  auto enabled = b.find("enabled");
  // "enabled" is required and must be a JSON boolean, so a missing key or the text "true" is a
  // 400.
  if (enabled == b.end() || !enabled->is_boolean()) return bad_request("\"enabled\" must be true or false.");
  // Bounds hours to 1..max_retention_hours; a failure is a ready response that is returned as is.
  auto hours = required_whole(b, "hours", {1, max_retention_hours},
                              "\"hours\" must be a whole number from 1 to 87,600 (3,650 days).");
  if (!hours) return hours.error();
  bool confirmed = false;
  // confirmImmediateDeletion is optional. Absent or null counts as false, and any non-boolean
  // value is a 400.
  if (auto f = b.find("confirmImmediateDeletion"); f != b.end() && !f->is_null()) {
    if (!f->is_boolean()) return bad_request("\"confirmImmediateDeletion\" must be true or false.");
    confirmed = f->get<bool>();
  }
  const bool on = enabled->get<bool>();
  const int period = static_cast<int>(*hours);
  auto before = r.book().policy(kind);
  // Only a stricter policy can make saved files due at once.
  bool stricter = on && (!before.enabled || period < before.hours);
  // For example, switching from off to on at 720 hours, or from 720 down to 24 hours, is stricter.
  // Turning a policy off or lengthening it saves with no check.
  if (stricter && !confirmed) {
    // Counts what a cleanup under the new period would remove right now. A stricter policy with
    // nothing due is saved without asking for confirmation.
    auto due = r.eligible(kind, period, c.rr.now);
    if (due.count > 0) {
      auto body = json{
          {"impact", {{"eligibleCount", due.count}, {"eligibleBytes", due.bytes}, {"bytesEstimated", false}}},
          {"message", std::to_string(due.count) + " saved " + plural_kind(kind) + " are older than " +
                          period_text(period) +
                          " and would be deleted by the next cleanup. Confirm to save."},
          {"code", "NeedsConfirmation"}};
      // Nothing is saved. The 409 carries the count and bytes with a message such as "5 saved
      // screenshots are older than 2 days …", and the client resends with confirmImmediateDeletion
      // true to save.
      return json_response(http::status::conflict, body);
    }
  }
  // Saving only changes the book. The files that are now due are removed by the next sweep, not by
  // this call.
  r.book().save(kind, on, period, c.rr.now);
  record_audit(r.shared(), c, "DataRetentionPolicyUpdated", std::nullopt, "Success",
               json{{"kind", plural_kind(kind)},
                    {"enabled", on},
                    {"hours", period},
                    {"confirmImmediateDeletion", confirmed}}
                   .dump());
  // The reply reads the policy back, so it shows isDefault false and the save time.
  return json_response(http::status::ok, policy_json(r.book().policy(kind)));
}

// The machine of a scope must be known: in the fleet, or still holding media.
bool machine_known(retention_service& r, const std::string& vm_id) {
  // A machine counts as known when the fleet lists it, or when any stored item of either kind
  // names it, so media left behind by a machine no longer in the fleet can still be scoped.
  if (r.shared().fleet.get(vm_id)) return true;
  auto held = r.media().store().items();
  return std::any_of(held.begin(), held.end(), [&](const media_item& m) { return m.vm_id == vm_id; });
}

std::expected<deletion_scope, response> scope_of(retention_service& r, const route_call& c) {
  // Body errors come back as text and become a 400. An unknown machine gives 404.
  auto scope = read_deletion_scope(c.body);
  if (!scope) return std::unexpected(bad_request(scope.error()));
  if (!machine_known(r, scope->vm_id))
    return std::unexpected(error_response(http::status::not_found, "Workstation not found.", "not_found"));
  return std::move(*scope);
}

response preview(retention_service& r, media_kind kind, const route_call& c) {
  auto scope = scope_of(r, c);
  if (!scope) return scope.error();
  // The preview counts as of the current time; bulk_delete later compares against the count the
  // client saw here.
  auto t = r.covered(kind, *scope, c.rr.now);
  return json_response(
      http::status::ok,
      {{"count", t.count}, {"bytes", t.bytes}, {"bytesEstimated", false}, {"asOfUtc", utc_text(c.rr.now)}});
}

response bulk_delete(retention_service& r, media_kind kind, const route_call& c) {
  auto scope = scope_of(r, c);
  if (!scope) return scope.error();
  auto as_of_text = text_member(c.body, "asOfUtc");
  auto as_of = as_of_text ? parse_utc_text(*as_of_text) : std::nullopt;
  // asOfUtc is required: a missing value, a non-text value or an unparsable time all give 400.
  if (!as_of) return bad_request("\"asOfUtc\" must be an ISO 8601 UTC time.");
  // A cut-off from the future cannot cover what arrives after this call.
  as_of = std::min(*as_of, c.rr.now);
  // expectedCount is the count the client confirmed, from 0 to 10,000,000.
  auto expected = required_whole(c.body, "expectedCount", {0, 10'000'000},
                                 "\"expectedCount\" must be a whole number from 0.");
  if (!expected) return expected.error();
  auto now_covered = r.covered(kind, *scope, *as_of);
  // If items were added or removed since the preview, the count as of the cut-off no longer
  // matches. The call then answers 409 with the current count and deletes nothing. Only the count
  // is compared, not bytes or ids.
  if (now_covered.count != *expected)
    return json_response(http::status::conflict,
                         {{"count", now_covered.count},
                          {"message", "The selection changed. Review it and confirm again."},
                          {"code", "SelectionChanged"}});
  // A confirmed zero is a success with no deletion and no audit.
  if (now_covered.count == 0) return json_response(http::status::ok, {{"outcome", "NothingToDelete"}});
  const auto event = kind == media_kind::recording ? "RecordingsBulkDeleted" : "ScreenshotsBulkDeleted";
  // With the limit at 200, a selection of 201 becomes a job answered with 202 and the job id,
  // while exactly 200 are deleted within this request.
  if (now_covered.count > immediate_deletion_limit) {
    // The job is given the ids covered at this moment. Its audit records the confirmed count and
    // the job id rather than what the job later frees.
    auto job = r.queue(kind, *scope, *as_of);
    record_audit(r.shared(), c, event, scope->vm_id, "Success",
                 json{{"scope", scope->label}, {"count", now_covered.count}, {"jobId", job}}.dump());
    return json_response(http::status::accepted, {{"outcome", "Queued"}, {"jobId", job}});
  }
  // remove tests coverage again while deleting, so the audited count and bytes are what was
  // actually removed.
  auto gone = r.remove(kind, *scope, *as_of);
  record_audit(r.shared(), c, event, scope->vm_id, "Success",
               json{{"scope", scope->label}, {"count", gone.count}, {"bytes", gone.bytes}}.dump());
  return json_response(http::status::ok,
                       {{"outcome", "Deleted"}, {"count", gone.count}, {"bytes", gone.bytes}});
}
}  // namespace

// Builds the retention route family. The overview, policy and job routes come first, then preview
// and bulk-delete per kind, all paired with the test-control table.
route_family retention_routes(const std::shared_ptr<retention_service>& retention) {
  const route_kit kit{retention->shared()};
  auto r = retention;
  // for_kind captures kit by reference and is only called inside this function. Each handler
  // lambda copies the shared pointer r and the kind.
  auto for_kind = [&](media_kind kind) {
    // Both the preview and the bulk deletion are guarded by the kind's delete rule, so even a
    // preview needs the right to delete.
    const auto& rule = kind == media_kind::recording ? rules::recordings_delete : rules::screenshots_delete;
    const std::string base = "/api/" + plural_kind(kind);
    return route_table{
        {http::verb::post, base + "/delete-preview",
         kit.guarded(rule, reads::body, [r, kind](const route_call& c) { return preview(*r, kind, c); })},
        {http::verb::post, base + "/bulk-delete",
         kit.guarded(rule, reads::body, [r, kind](const route_call& c) { return bulk_delete(*r, kind, c); })},
    };
  };
  route_table routes{
      // Everyone who may open a media page may read the policies.
      {http::verb::get, "/api/data-retention",
       kit.guarded(rules::screenshots_read,
                   [r](const route_call&) { return json_response(http::status::ok, overview_json(*r)); })},
      {http::verb::put, "/api/data-retention/{kind}",
       kit.guarded(rules::retention_manage, reads::body,
                   [r](const route_call& c) {
                     auto kind = kind_of_path(c.rr.param("kind"));
                     if (!kind) return bad_request("The kind must be \"recordings\" or \"screenshots\".");
                     return save_policy(*r, *kind, c);
                   })},
      {http::verb::get, "/api/data-retention/jobs/{jobId}",
       kit.guarded(rules::screenshots_read,
                   [r](const route_call& c) {
                     // An id that deletion_jobs does not know gives 404.
                     auto job = r->jobs().find(c.rr.param("jobId"));
                     if (!job)
                       return error_response(http::status::not_found, "The deletion job was not found.",
                                             "not_found");
                     return json_response(http::status::ok, job_json(*job));
                   })},
  };
  // Appends the per-kind routes, giving paths such as /api/recordings/delete-preview and
  // /api/screenshots/bulk-delete.
  for (auto kind : {media_kind::recording, media_kind::screenshot})
    for (auto& route : for_kind(kind)) routes.push_back(std::move(route));
  return {std::move(routes), retention_test_control(retention)};
}
}  // namespace vt::demo::media
