// Test control of retention (only with --test-control): run a cleanup now, set
// its interval, pace background deletions or make the next one fail, make stored
// file removals fail, and add saved or unsaved items of a given age in bulk.
#include "media/media_seed.hpp"
#include "media/retention_service.hpp"
#include "routes/kit/guarded.hpp"
#include "routes/kit/json_body.hpp"
#include "routes/kit/whole_number.hpp"

#include <atomic>

namespace vt::demo::media {
namespace {
// A missing run becomes JSON null, so the sweep answer carries both kinds even when one was not
// swept; a present run reports how many items it removed and how many bytes it freed.
json run_or_null(const std::optional<cleanup_run>& run) {
  if (!run) return nullptr;
  return {{"removed", run->removed}, {"bytes", run->bytes}};
}

// Distinct ids and keys for every batch this process adds.
std::atomic<std::uint64_t> added_batches{0};

// Validates the body, picks the machines, generates items with bulk_media, moves them back in
// time, prefixes their ids and keys, then adds them to the store in one call; a store refusal
// becomes 409.
response add_aged_items(retention_service& r, const route_call& c) {
  const auto& b = c.body;
  auto kind_text = text_member(b, "kind");
  auto kind = kind_text ? parse_kind(*kind_text) : std::nullopt;
  if (!kind) return bad_request("\"kind\" must be Recording or Screenshot.");
  // The count is required and limited to 1 through 20000.
  auto count = required_whole(b, "count", {1, 20'000}, "\"count\" must be a whole number from 1 to 20000.");
  if (!count) return count.error();
  // hoursOld may be absent, in which case the shift below uses 0, placing the newest item just
  // before now.
  auto hours_old = member_whole(b, "hoursOld", {0, 87'600}, "\"hoursOld\" must be a whole number from 0.");
  if (!hours_old) return hours_old.error();
  // sizeBytes is optional and capped at 64 MiB; when absent, bulk_media's own sizes are kept.
  auto size =
      member_whole(b, "sizeBytes", {1, 64ull * 1024 * 1024}, "\"sizeBytes\" must be a whole number from 1.");
  if (!size) return size.error();
  // saved defaults to true; a present but non-boolean value is rejected rather than ignored.
  bool saved = true;
  if (auto s = b.find("saved"); s != b.end()) {
    if (!s->is_boolean()) return bad_request("\"saved\" must be true or false.");
    saved = s->get<bool>();
  }
  auto fleet = r.shared().fleet.snapshot();
  // With vmId, the fleet is narrowed to that one machine, and an unknown id answers 404; without
  // it the whole snapshot is passed on.
  if (auto vm_id = text_member(b, "vmId")) {
    auto f = std::find_if(fleet.begin(), fleet.end(), [&](const vm_record& v) { return v.id == *vm_id; });
    if (f == fleet.end())
      return error_response(http::status::not_found, "Workstation not found.", "not_found");
    fleet = {*f};
  }
  // Only reachable without vmId, since narrowing either leaves one machine or has already answered
  // 404.
  if (fleet.empty()) return bad_request("The fleet is empty.");
  bulk_request req;
  // The request asks for one machine's worth of items, with only the chosen kind given a count.
  req.machines = 1;
  (*kind == media_kind::recording ? req.recordings : req.screenshots) = *count;
  // The byte size applies only to the chosen kind, and only when sizeBytes was given.
  if (*size) (*kind == media_kind::recording ? req.recording_bytes : req.screenshot_bytes) = **size;
  auto items = bulk_media(fleet, req, r.shared().config.seed, c.rr.now, r.media().library());
  // Moved back in time so the newest is `hoursOld` old, and renamed so batches never meet.
  const auto batch = "aged" + std::to_string(++added_batches) + "-";
  // The last item is taken as the newest. Example: with now 12:00, newest 11:30 and hoursOld 2,
  // shift is 30 min − 2 h = −1 h 30, so the newest lands at 10:00 less one second; with no items
  // the shift is simply −hoursOld.
  const auto newest = items.empty() ? c.rr.now : items.back().captured;
  const auto shift = (c.rr.now - newest) - std::chrono::hours{hours_old->value_or(0)};
  for (auto& it : items) {
    it.id = batch + it.id;
    it.key = batch + it.key;
    // The extra second puts the newest item strictly older than hoursOld, so hoursOld 0 lands one
    // second before now.
    it.captured += shift - std::chrono::seconds{1};
    if (saved) {
      // Saved items are marked saved at request time; unsaved ones keep whatever saved fields
      // bulk_media gave them.
      it.saved_utc = c.rr.now;
      it.saved_device = "IT-ADMIN-PC02";
    }
  }
  // Read before the items are moved into the store; empty text when nothing was generated.
  const auto vm_id = items.empty() ? std::string{} : items.front().vm_id;
  auto added = items.size();
  if (auto done = r.media().store().add(std::move(items)); !done)
    return error_response(http::status::conflict, done.error(), "conflict");
  return json_response(http::status::ok, {{"added", added}, {"vmId", vm_id}});
}
}  // namespace

// Each route captures its own copy of the shared pointer, so the service lives as long as any
// handler.
route_table retention_test_control(const std::shared_ptr<retention_service>& retention) {
  const route_kit kit{retention->shared()};
  auto r = retention;
  return {
      {http::verb::post, "/__test/retention/sweep",
       kit.open(reads::nothing,
                [r](const route_call& c) {
                  // Sweeps both kinds at once, using the request's time as now.
                  auto run = r->sweep(c.rr.now);
                  return json_response(http::status::ok, {{"recordings", run_or_null(run.recordings)},
                                                          {"screenshots", run_or_null(run.screenshots)}});
                })},
      {http::verb::post, "/__test/retention/sweep-interval",
       kit.open(reads::body,
                [r](const route_call& c) {
                  // Required, 1 through 1440 minutes, which is at most one day.
                  auto minutes = required_whole(c.body, "minutes", {1, 1440},
                                                "\"minutes\" must be a whole number from 1 to 1440.");
                  if (!minutes) return minutes.error();
                  r->set_sweep_minutes(static_cast<int>(*minutes));
                  return no_content();
                })},
      {http::verb::post, "/__test/retention/job-pace",
       kit.open(reads::body,
                [r](const route_call& c) {
                  // Both pacing fields are optional and range-checked before anything changes.
                  auto size = member_whole(c.body, "batchSize", {1, 100'000},
                                           "\"batchSize\" must be a whole number from 1.");
                  if (!size) return size.error();
                  auto pause = member_whole(c.body, "pauseMs", {0, 60'000},
                                            "\"pauseMs\" must be a whole number from 0 to 60000.");
                  if (!pause) return pause.error();
                  // A fresh job_pace starts from its defaults, so an omitted field reverts to the
                  // default rather than keeping the previous pace.
                  job_pace pace;
                  pace.batch_size = size->value_or(pace.batch_size);
                  pace.pause = std::chrono::milliseconds{pause->value_or(pace.pause.count())};
                  r->jobs().set_pace(pace);
                  return no_content();
                })},
      {http::verb::post, "/__test/retention/fail-next-job",
       kit.open(reads::body,
                [r](const route_call& c) {
                  // afterItems is required, from 0 to 10,000,000, and the error text must be
                  // present and non-empty before the next job is armed to fail.
                  auto after = required_whole(c.body, "afterItems", {0, 10'000'000},
                                              "\"afterItems\" must be a whole number from 0.");
                  if (!after) return after.error();
                  auto error = text_member(c.body, "error");
                  if (!error || error->empty()) return bad_request("\"error\" must be a non-empty text.");
                  r->jobs().fail_next({*after, *error});
                  return no_content();
                })},
      {http::verb::post, "/__test/retention/storage",
       kit.open(reads::body,
                [r](const route_call& c) {
                  // failing must be present and boolean; a missing member is an error, not a
                  // default.
                  auto failing = c.body.find("failing");
                  if (failing == c.body.end() || !failing->is_boolean())
                    return bad_request("\"failing\" must be true or false.");
                  // Only the flag changes here; queued removals are tried again at the next
                  // enqueue or drain.
                  r->storage().set_failing(failing->get<bool>());
                  return no_content();
                })},
      {http::verb::post, "/__test/retention/aged-items",
       kit.open(reads::body, [r](const route_call& c) { return add_aged_items(*r, c); })},
  };
}
}  // namespace vt::demo::media
