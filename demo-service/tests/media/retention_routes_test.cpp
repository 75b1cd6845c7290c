// Retention and bulk deletion through the whole dispatch path, on hand-made items.
#include "../unit/service_fixture.hpp"
#include "media/retention_service.hpp"

#include <gtest/gtest.h>

namespace vt::demo::media {
namespace {
using vt::demo::testing::service_fixture;
using json = nlohmann::json;
using namespace std::chrono_literals;

// One library for every fixture in this test binary: the function-local static is built on the
// first call and each later call returns a pointer to that same instance.
std::shared_ptr<media_library> library() {
  static auto shared = std::make_shared<media_library>();
  return shared;
}

// Builds an item by hand. The blob is `bytes` copies of 'x', so its size is exactly `bytes`, and
// the tests' byte totals are counts times that size (for example 10 items of 100 give 1000). The
// key is the lowercased kind, a slash and the id.
media_item make_item(std::string id, media_kind kind, std::string vm_id, sys_time captured, std::size_t bytes,
                     bool saved) {
  media_item it;
  it.id = id;
  it.kind = kind;
  it.key = std::string{kind_lower(kind)} + "/" + id;
  it.vm_id = std::move(vm_id);
  it.captured = captured;
  it.blob = plain_blob(std::make_shared<const std::string>(bytes, 'x'), container::jpeg);
  // A saved item gets saved_utc one hour after capture. An unsaved one keeps it empty, and the
  // retention tests treat such items as never eligible.
  if (saved) it.saved_utc = captured + 1h;
  return it;
}

// Starts media and retention services on the base fixture's state and mounts both route families.
// It signs in one user per role and picks the first two fleet machines, so the fleet must hold at
// least two, or `at(1)` throws.
struct retention_fixture : service_fixture {
  std::shared_ptr<media_service> media;
  std::shared_ptr<retention_service> retention;
  std::string super_token, admin_token, monitor_token, vm, other_vm;

  retention_fixture() : service_fixture(8) {
    media = start_media(*state, library());
    retention = start_retention(media);
    add_family(ctx, media_routes(media), true);
    add_family(ctx, retention_routes(retention), true);
    super_token = sign_in("super@example.test", "super-pw");
    admin_token = sign_in("admin@example.test", "admin-pw");
    monitor_token = sign_in("monitor@example.test", "monitor-pw");
    auto fleet = state->fleet.snapshot();
    vm = fleet.at(0).id;
    other_vm = fleet.at(1).id;
    // The store is emptied so each test counts only the items it adds itself.
    media->store().replace({});
  }

  // `n` screenshots of the first machine, one a minute, the newest `newest_age` before now.
  void hold_shots(std::size_t n, std::chrono::minutes newest_age = 1min, bool saved = true,
                  const std::string& prefix = "s") {
    // Ages run from oldest to newest. With n = 3 and newest_age = 1min, item 0 is captured at now
    // − 3min, item 1 at now − 2min and item 2 at now − 1min, so the highest id is the newest.
    std::vector<media_item> items;
    for (std::size_t i = 0; i < n; ++i)
      items.push_back(make_item(prefix + std::to_string(i), media_kind::screenshot, vm,
                                now - newest_age - std::chrono::minutes{n - 1 - i}, 100, saved));
    // ASSERT inside a void helper ends only this helper on failure; the calling test keeps
    // running.
    ASSERT_TRUE(media->store().add(std::move(items)));
  }

  // Serializes the JSON body, sends the token as a Bearer header and returns only the response,
  // dropping the rest of the call result.
  response send(http::verb verb, std::string target, const json& body, const std::string& token) {
    return call(verb, std::move(target), body.dump(), {{"Authorization", "Bearer " + token}}).res;
  }
  response post(std::string target, const json& body, const std::string& token) {
    return send(http::verb::post, std::move(target), body, token);
  }
  json overview() { return body(get("/api/data-retention", super_token)); }
  // Counts the store's current items of one kind, after whatever deletions have run.
  std::size_t held(media_kind kind) {
    auto all = media->store().items();
    return static_cast<std::size_t>(
        std::count_if(all.begin(), all.end(), [&](const media_item& m) { return m.kind == kind; }));
  }
  // Total number of audit events of one type. Tests read it before and after a call and compare
  // the difference.
  std::size_t audited(const std::string& type) {
    audit_filter f;
    f.event_type = type;
    return state->audit.query(f).total_count;
  }
};

// Scopes are half-open in time: an item at the start is covered, one at start + 1h is not. An item
// captured after the as-of instant is left out, and one captured exactly at it is covered. A scope
// with ids matches by id alone, within its machine and kind.
TEST(DeletionScope, covers_one_machine_and_kind_within_the_range_end_exclusive_and_the_ids) {
  // A fixed instant far from the clock's epoch, so every row's times are fixed and none lands
  // before zero.
  const sys_time t0 = sys_time{} + 1000h;
  deletion_scope scope{"vm-1", "label", t0, t0 + 1h, std::nullopt};
  deletion_scope listed{"vm-1", "label", std::nullopt, std::nullopt, std::set<std::string>{"a", "c"}};
  struct row {
    const char* what;
    const deletion_scope* scope;
    media_item item;
    sys_time as_of;
    bool covered;
  };
  const auto shot = [](const char* id, const char* vm, sys_time at) {
    return make_item(id, media_kind::screenshot, vm, at, 1, false);
  };
  const row rows[] = {
      {"at the start", &scope, shot("a", "vm-1", t0), t0 + 2h, true},
      {"inside", &scope, shot("a", "vm-1", t0 + 59min), t0 + 2h, true},
      {"at the end", &scope, shot("a", "vm-1", t0 + 1h), t0 + 2h, false},
      {"before the start", &scope, shot("a", "vm-1", t0 - 1s), t0 + 2h, false},
      {"another machine", &scope, shot("a", "vm-2", t0), t0 + 2h, false},
      {"another kind", &scope, make_item("a", media_kind::recording, "vm-1", t0, 1, false), t0 + 2h, false},
      {"after the cut-off", &scope, shot("a", "vm-1", t0 + 30min), t0 + 29min, false},
      {"at the cut-off", &scope, shot("a", "vm-1", t0 + 30min), t0 + 30min, true},
      {"a listed id", &listed, shot("c", "vm-1", t0), t0, true},
      {"an id not listed", &listed, shot("b", "vm-1", t0), t0, false},
  };
  // Every row asks about screenshots, which is why the recording row is not covered even on the
  // same machine and at t0.
  for (const auto& r : rows)
    EXPECT_EQ(r.scope->covers(r.item, media_kind::screenshot, r.as_of), r.covered) << r.what;
}

// Each malformed body must be refused with exactly this message. An empty vmId gets the same
// message as a missing one, and a fromUtc equal to toUtc counts as not before it.
TEST(DeletionScope, a_scope_that_cannot_be_read_is_refused_with_its_reason) {
  struct row {
    json body;
    const char* message;
  };
  const row rows[] = {
      {json::object(), "\"vmId\" must be a non-empty text."},
      {{{"vmId", ""}}, "\"vmId\" must be a non-empty text."},
      {{{"vmId", "v"}, {"scope", 3}}, "\"scope\" must be a text."},
      {{{"vmId", "v"}, {"fromUtc", "yesterday"}}, "\"fromUtc\" must be an ISO 8601 UTC time or null."},
      {{{"vmId", "v"}, {"fromUtc", "2026-01-02T00:00:00Z"}, {"toUtc", "2026-01-02T00:00:00Z"}},
       "\"fromUtc\" must be before \"toUtc\"."},
      {{{"vmId", "v"}, {"ids", "a"}}, "\"ids\" must be a list of at most 20000 texts."},
      {{{"vmId", "v"}, {"ids", {1}}}, "\"ids\" must hold texts only."},
  };
  for (const auto& r : rows) {
    auto read = read_deletion_scope(r.body);
    ASSERT_FALSE(read) << r.body.dump();
    EXPECT_EQ(read.error(), r.message);
  }
  // A null fromUtc is accepted as no lower bound, and the two listed ids are kept.
  auto fine = read_deletion_scope({{"vmId", "v"}, {"fromUtc", nullptr}, {"ids", {"a", "b"}}});
  ASSERT_TRUE(fine);
  EXPECT_EQ(fine->ids->size(), 2u);
}

// Ten shots sit at now − 10min through now − 1min. From now − 5min gives the five at −5…−1. Adding
// toUtc now − 2min excludes −2 and −1, leaving 3. In the id list, x is on the other machine, r is
// a recording and "missing" does not exist, so only s0 and s9 count.
TEST(RetentionRoutes, a_preview_counts_what_the_scope_covers_now) {
  retention_fixture f;
  f.hold_shots(10);  // one a minute, the newest a minute old
  std::vector<media_item> elsewhere{
      make_item("x", media_kind::screenshot, f.other_vm, f.now - 2min, 100, true),
      make_item("r", media_kind::recording, f.vm, f.now - 2min, 100, true)};
  ASSERT_TRUE(f.media->store().add(std::move(elsewhere)));
  struct row {
    json extra;
    std::size_t count;
  };
  const row rows[] = {
      {json::object(), 10},
      {{{"fromUtc", utc_text(f.now - 5min)}}, 5},
      {{{"fromUtc", utc_text(f.now - 5min)}, {"toUtc", utc_text(f.now - 2min)}}, 3},
      {{{"ids", {"s0", "s9", "x", "r", "missing"}}}, 2},
  };
  for (const auto& r : rows) {
    // The "scope" text is only a label; it does not narrow the selection.
    json scope{{"vmId", f.vm}, {"scope", "some"}};
    scope.update(r.extra);
    auto res = f.post("/api/screenshots/delete-preview", scope, f.super_token);
    ASSERT_EQ(res.result_int(), 200) << res.body();
    auto b = f.body(res);
    EXPECT_EQ(b["count"], r.count) << r.extra.dump();
    EXPECT_EQ(b["bytes"], r.count * 100);
    EXPECT_EQ(b["bytesEstimated"], false);
    // The preview reports the fixture's current time as its as-of instant, which a later bulk
    // deletion sends back.
    EXPECT_EQ(b["asOfUtc"], utc_text(f.now));
  }
  // A machine that is not in the fleet answers 404 rather than a zero count.
  auto unknown = f.post("/api/screenshots/delete-preview", {{"vmId", "no-such-vm"}}, f.super_token);
  EXPECT_EQ(unknown.result_int(), 404);
}

// The confirmed count of 29 no longer matches the 30 items now covered. The answer is 409 carrying
// the current count, and all 30 screenshots stay.
TEST(RetentionRoutes, a_bulk_deletion_whose_count_changed_is_refused_and_deletes_nothing) {
  retention_fixture f;
  f.hold_shots(30);
  json body{{"vmId", f.vm}, {"scope", "all"}, {"asOfUtc", utc_text(f.now)}, {"expectedCount", 29}};
  auto res = f.post("/api/screenshots/bulk-delete", body, f.super_token);
  ASSERT_EQ(res.result_int(), 409);
  auto b = f.body(res);
  EXPECT_EQ(b["count"], 30);
  EXPECT_EQ(b["message"], "The selection changed. Review it and confirm again.");
  EXPECT_EQ(f.held(media_kind::screenshot), 30u);
}

// The first five shots are captured between now − 14min and now − 10min, before as_of = now −
// 5min. The three "late" ones are captured between now − 3min and now − 1min, after it. So only
// five match expectedCount and are deleted, and three remain.
TEST(RetentionRoutes, items_captured_after_the_preview_are_left_out) {
  retention_fixture f;
  f.hold_shots(5, 10min);
  auto as_of = f.now - 5min;
  f.hold_shots(3, 1min, true, "late");
  json body{{"vmId", f.vm}, {"scope", "all"}, {"asOfUtc", utc_text(as_of)}, {"expectedCount", 5}};
  auto res = f.post("/api/screenshots/bulk-delete", body, f.super_token);
  ASSERT_EQ(res.result_int(), 200) << res.body();
  EXPECT_EQ(f.body(res)["count"], 5);
  EXPECT_EQ(f.held(media_kind::screenshot), 3u);
}

// The edge cases around the cut-over: no items, one item and exactly 200 are handled inline, while
// 201 becomes a background job. Each row builds a fresh fixture, so counts and audits do not carry
// over between rows.
TEST(RetentionRoutes, up_to_200_items_go_at_once_and_more_run_as_a_job) {
  struct row {
    std::size_t items;
    const char* outcome;
  };
  for (const auto& r :
       {row{0, "NothingToDelete"}, row{1, "Deleted"}, row{200, "Deleted"}, row{201, "Queued"}}) {
    SCOPED_TRACE(r.items);
    retention_fixture f;
    f.hold_shots(r.items);
    auto before = f.audited("ScreenshotsBulkDeleted");
    json body{{"vmId", f.vm},
              {"scope", "all screenshots for Ada"},
              {"asOfUtc", utc_text(f.now)},
              {"expectedCount", r.items}};
    auto res = f.post("/api/screenshots/bulk-delete", body, f.super_token);
    // An inline deletion and a queued job answer with different success codes; this check accepts
    // either and lets the outcome field decide.
    ASSERT_TRUE(res.result_int() == 200 || res.result_int() == 202) << res.body();
    auto b = f.body(res);
    EXPECT_EQ(b["outcome"], r.outcome);
    if (std::string{r.outcome} == "Deleted") {
      EXPECT_EQ(b["count"], r.items);
      EXPECT_EQ(b["bytes"], r.items * 100);
    }
    if (std::string{r.outcome} == "Queued") {
      auto id = b["jobId"].get<std::string>();
      // Waits at most ten seconds for the job to end. The job is then read back through the route
      // with the monitor token, which the capability table allows to read retention data.
      auto end = f.retention->jobs().wait(id, 10s);
      ASSERT_TRUE(end);
      EXPECT_EQ(end->status, "Completed");
      auto job = f.body(f.get("/api/data-retention/jobs/" + id, f.monitor_token));
      EXPECT_EQ(job["status"], "Completed");
      EXPECT_EQ(job["processedItems"], r.items);
      EXPECT_EQ(job["totalItems"], r.items);
      EXPECT_EQ(job["bytesFreed"], r.items * 100);
      EXPECT_EQ(job["scopeLabel"], "all screenshots for Ada");
      EXPECT_TRUE(job["error"].is_null());
    }
    EXPECT_EQ(f.held(media_kind::screenshot), 0u);
    // One audit event per deletion, whether inline or by job. A deletion that finds nothing writes
    // none.
    EXPECT_EQ(f.audited("ScreenshotsBulkDeleted") - before, r.items == 0 ? 0u : 1u);
  }
}

TEST(RetentionRoutes, an_unknown_job_answers_404_with_a_message) {
  retention_fixture f;
  auto res = f.get("/api/data-retention/jobs/no-such-job", f.super_token);
  EXPECT_EQ(res.result_int(), 404);
  EXPECT_EQ(f.body(res)["message"], "The deletion job was not found.");
}

// Monitor and admin may read the overview. Only the super user may change a policy, preview or
// bulk-delete. Rows whose body is null go out as plain GETs.
TEST(RetentionRoutes, each_call_admits_only_the_callers_its_capability_allows) {
  retention_fixture f;
  f.hold_shots(1);
  json scope{{"vmId", f.vm}, {"scope", "all"}};
  json bulk{{"vmId", f.vm}, {"scope", "all"}, {"asOfUtc", utc_text(f.now)}, {"expectedCount", 0}};
  json policy{{"enabled", false}, {"hours", 48}, {"confirmImmediateDeletion", false}};
  struct row {
    const std::string* token;
    http::verb verb;
    std::string path;
    json body;
    int status;
  };
  const row rows[] = {
      {&f.monitor_token, http::verb::get, "/api/data-retention", nullptr, 200},
      {&f.admin_token, http::verb::get, "/api/data-retention", nullptr, 200},
      {&f.admin_token, http::verb::put, "/api/data-retention/recordings", policy, 403},
      {&f.monitor_token, http::verb::put, "/api/data-retention/recordings", policy, 403},
      {&f.super_token, http::verb::put, "/api/data-retention/recordings", policy, 200},
      {&f.admin_token, http::verb::post, "/api/screenshots/delete-preview", scope, 403},
      {&f.admin_token, http::verb::post, "/api/recordings/bulk-delete", bulk, 403},
      {&f.monitor_token, http::verb::post, "/api/screenshots/bulk-delete", bulk, 403},
      {&f.super_token, http::verb::post, "/api/recordings/delete-preview", scope, 200},
  };
  for (const auto& r : rows) {
    auto res = r.body.is_null() ? f.get(r.path, *r.token) : f.send(r.verb, r.path, r.body, *r.token);
    EXPECT_EQ(res.result_int(), r.status) << r.path << " " << res.body();
  }
  // The one screenshot survives, because every bulk deletion in the table was refused.
  EXPECT_EQ(f.held(media_kind::screenshot), 1u);
}

// Twelve saved shots aged 30h or more exceed a 24h period. The four unsaved ones are never
// eligible and the two at about 1h are too young. So the impact is 12 items, 12 × 100 = 1200
// bytes.
TEST(RetentionRoutes, a_stricter_policy_that_would_delete_saved_files_asks_first) {
  retention_fixture f;
  f.hold_shots(12, 30h);                   // saved, older than a day
  f.hold_shots(4, 30h, false, "unsaved");  // older, but not saved: never eligible
  f.hold_shots(2, 1h, true, "young");      // saved, too young
  auto put = [&](json body) {
    return f.send(http::verb::put, "/api/data-retention/screenshots", body, f.super_token);
  };
  // Without confirmImmediateDeletion the stricter policy is refused with 409 and its impact, and
  // nothing is stored, as the unchanged isDefault shows.
  auto asked = put({{"enabled", true}, {"hours", 24}, {"confirmImmediateDeletion", false}});
  ASSERT_EQ(asked.result_int(), 409) << asked.body();
  auto b = f.body(asked);
  EXPECT_EQ(b["impact"]["eligibleCount"], 12);
  EXPECT_EQ(b["impact"]["eligibleBytes"], 1200);
  EXPECT_EQ(b["impact"]["bytesEstimated"], false);
  EXPECT_TRUE(b["message"].is_string());
  EXPECT_EQ(f.overview()["screenshots"]["isDefault"], true) << "nothing was saved";

  auto before = f.audited("DataRetentionPolicyUpdated");
  // With confirmation the policy is stored, stamped with the fixture's now, and audited exactly
  // once.
  auto saved = put({{"enabled", true}, {"hours", 24}, {"confirmImmediateDeletion", true}});
  ASSERT_EQ(saved.result_int(), 200) << saved.body();
  auto policy = f.overview()["screenshots"];
  EXPECT_EQ(policy["enabled"], true);
  EXPECT_EQ(policy["hours"], 24);
  EXPECT_EQ(policy["isDefault"], false);
  EXPECT_EQ(policy["updatedUtc"], utc_text(f.now));
  EXPECT_EQ(f.audited("DataRetentionPolicyUpdated") - before, 1u);

  // A longer period or switching off deletes nothing at once: no question.
  for (json body : {json{{"enabled", true}, {"hours", 48}}, json{{"enabled", false}, {"hours", 1}}})
    EXPECT_EQ(put(body).result_int(), 200) << body.dump();
  // Switching on again asks again.
  EXPECT_EQ(put({{"enabled", true}, {"hours", 24}}).result_int(), 409);
}

// Each body misses or mistypes a field, uses whole hours outside the range (0 and 87601 refused),
// uses fractional hours, or names a kind with no policy. Every one must answer 400 with a text
// message.
TEST(RetentionRoutes, a_policy_that_cannot_be_read_is_refused) {
  retention_fixture f;
  struct row {
    std::string kind;
    json body;
  };
  const row rows[] = {
      {"screenshots", {{"hours", 24}}},
      {"screenshots", {{"enabled", "yes"}, {"hours", 24}}},
      {"screenshots", {{"enabled", true}, {"hours", 0}}},
      {"screenshots", {{"enabled", true}, {"hours", 87601}}},
      {"screenshots", {{"enabled", true}, {"hours", 2.5}}},
      {"recordings", {{"enabled", true}, {"hours", 24}, {"confirmImmediateDeletion", "no"}}},
      {"videos", {{"enabled", true}, {"hours", 24}}},
  };
  for (const auto& r : rows) {
    auto res = f.send(http::verb::put, "/api/data-retention/" + r.kind, r.body, f.super_token);
    EXPECT_EQ(res.result_int(), 400) << r.body.dump();
    EXPECT_TRUE(f.body(res)["message"].is_string());
  }
  // 87600 hours is accepted, so the upper limit is inclusive.
  EXPECT_EQ(f.send(http::verb::put, "/api/data-retention/recordings", {{"enabled", true}, {"hours", 87600}},
                   f.super_token)
                .result_int(),
            200);
}

// Six saved shots past the 24h period are removed. The four unsaved and three young ones stay, so
// seven remain, 7 × 100 = 700 bytes.
TEST(RetentionRoutes, a_cleanup_removes_only_saved_files_older_than_the_period) {
  retention_fixture f;
  f.hold_shots(6, 30h);
  f.hold_shots(4, 30h, false, "unsaved");
  f.hold_shots(3, 1h, true, "young");
  EXPECT_TRUE(f.overview()["lastScreenshotsRun"].is_null());
  // Writes the policy straight into the book, bypassing the route's confirmation step, so the
  // sweep has something to apply.
  f.retention->book().save(media_kind::screenshot, true, 24, f.now);
  auto run = f.retention->sweep(f.now);
  ASSERT_TRUE(run.screenshots);
  // The sweep reports no recordings result at all while that policy is off.
  EXPECT_FALSE(run.recordings) << "the recordings' policy is off";
  EXPECT_EQ(run.screenshots->removed, 6u);
  auto left = f.media->store().items();
  EXPECT_EQ(left.size(), 7u);
  // Each survivor must be either pending or captured within the last 24 hours.
  for (const auto& it : left) EXPECT_TRUE(it.pending() || it.captured > f.now - 24h) << it.id;
  auto o = f.overview();
  EXPECT_EQ(o["lastScreenshotsRun"]["removed"], 6);
  EXPECT_EQ(o["lastScreenshotsRun"]["bytes"], 600);
  EXPECT_EQ(o["screenshotStorage"]["count"], 7);
  EXPECT_EQ(o["screenshotStorage"]["bytes"], 700);
  EXPECT_EQ(o["pendingStorageDeletions"], 0);
}

// With storage set to fail, the bulk deletion still succeeds and empties the store. Its five blob
// removals (500 bytes) wait in a queue, all marked failing. Once failures are switched off, one
// sweep through the test-control route drains the queue.
TEST(RetentionRoutes, failing_storage_removals_stay_queued_until_a_cleanup_succeeds) {
  retention_fixture f;
  f.hold_shots(5, 30h);
  ASSERT_EQ(f.post("/__test/retention/storage", {{"failing", true}}, f.super_token).result_int(), 204);
  json body{{"vmId", f.vm}, {"scope", "all"}, {"asOfUtc", utc_text(f.now)}, {"expectedCount", 5}};
  ASSERT_EQ(f.post("/api/screenshots/bulk-delete", body, f.super_token).result_int(), 200);
  auto o = f.overview();
  EXPECT_EQ(o["pendingStorageDeletions"], 5);
  EXPECT_EQ(o["pendingStorageBytes"], 500);
  EXPECT_EQ(o["failingStorageDeletions"], 5);
  ASSERT_EQ(f.post("/__test/retention/storage", {{"failing", false}}, f.super_token).result_int(), 204);
  ASSERT_EQ(f.post("/__test/retention/sweep", json::object(), f.super_token).result_int(), 200);
  o = f.overview();
  EXPECT_EQ(o["pendingStorageDeletions"], 0);
  EXPECT_EQ(o["failingStorageDeletions"], 0);
}

// The reset restores both default policies with no update time and puts the sweep interval back to
// 60 minutes.
TEST(RetentionRoutes, a_reset_brings_back_the_default_policies_and_interval) {
  retention_fixture f;
  ASSERT_EQ(f.send(http::verb::put, "/api/data-retention/recordings", {{"enabled", true}, {"hours", 5}},
                   f.super_token)
                .result_int(),
            200);
  ASSERT_EQ(f.post("/__test/retention/sweep-interval", {{"minutes", 5}}, f.super_token).result_int(), 204);
  auto changed = f.overview();
  EXPECT_EQ(changed["sweepIntervalMinutes"], 5);
  EXPECT_EQ(changed["recordings"]["isDefault"], false);
  ASSERT_EQ(f.post("/__test/reset", json::object(), f.super_token).result_int(), 204);
  auto o = f.overview();
  EXPECT_EQ(o["sweepIntervalMinutes"], 60);
  for (const char* kind : {"recordings", "screenshots"}) {
    EXPECT_EQ(o[kind]["isDefault"], true);
    EXPECT_TRUE(o[kind]["updatedUtc"].is_null());
  }
}

// The first call adds three saved recordings 48h old. The second adds two unsaved ones without an
// age. A 47h period makes the three eligible and 49h makes none. The unsaved pair is never
// counted, yet all five are held.
TEST(RetentionRoutes, aged_items_from_test_control_are_saved_and_as_old_as_asked) {
  retention_fixture f;
  auto res = f.post("/__test/retention/aged-items",
                    {{"kind", "Recording"}, {"count", 3}, {"hoursOld", 48}, {"vmId", f.vm}}, f.super_token);
  ASSERT_EQ(res.result_int(), 200) << res.body();
  auto again = f.post("/__test/retention/aged-items", {{"kind", "Recording"}, {"count", 2}, {"saved", false}},
                      f.super_token);
  ASSERT_EQ(again.result_int(), 200) << again.body();
  EXPECT_EQ(f.retention->eligible(media_kind::recording, 47, f.now).count, 3u);
  EXPECT_EQ(f.retention->eligible(media_kind::recording, 49, f.now).count, 0u);
  EXPECT_EQ(f.held(media_kind::recording), 5u);
}
}  // namespace
}  // namespace vt::demo::media
