// Browsing one workstation's screenshots and recordings through the whole dispatch
// path: pages newest first, ranges, day counts, deleting one, and categories that
// follow the administrators' rules.
#include "media/media_service.hpp"
#include "media_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vt::demo::media {
namespace {
using namespace std::chrono;
using testing::media_fixture;
using vt::demo::testing::service_fixture;
using json = nlohmann::json;

// 2026-03-02 08:00 UTC. Every capture time in this file is an offset from it.
const sys_time t0 = sys_days{year{2026} / 3 / 2} + hours{8};

std::shared_ptr<const std::string> tiny_picture() {
  // One buffer is made once and shared by every screenshot the file builds.
  static auto bytes = std::make_shared<const std::string>("\xFF\xD8\xFF\xD9");
  return bytes;
}

// An item of one machine as the store holds it; the bytes do not matter here.
media_item held_item(media_kind kind, const std::string& vm, int n, sys_time at) {
  media_item it;
  it.kind = kind;
  // Ids follow the form shot-<vm>-<n> or rec-<vm>-<n>. newest_from and the tests rebuild these to
  // compare expected ids with returned ones.
  it.id = std::string{kind == media_kind::screenshot ? "shot-" : "rec-"} + vm + "-" + std::to_string(n);
  it.key = it.id + (kind == media_kind::screenshot ? ".jpg" : ".mp4");
  it.vm_id = vm;
  it.captured = at;
  it.file_extension = kind == media_kind::screenshot ? "jpg" : "mp4";
  return it;
}

media_item screenshot(const std::string& vm, int n, sys_time at, screen_activity doing = {}) {
  auto it = held_item(media_kind::screenshot, vm, n, at);
  it.activity = std::move(doing);
  it.blob = plain_blob(tiny_picture(), container::jpeg);
  return it;
}

media_item recording(const std::string& vm, int n, sys_time at, recording_trigger trigger, int seconds_long,
                     std::size_t bytes) {
  auto it = held_item(media_kind::recording, vm, n, at);
  it.duration_seconds = seconds_long;
  it.trigger = trigger;
  // The blob holds 64 bytes but is given bytes as its size, and that size is what the recordings
  // page reports as sizeBytes, e.g. 4000 + n below.
  it.blob =
      make_blob(std::make_shared<const std::string>(std::string(64, 'm')), container::mp4, it.key, bytes);
  return it;
}

// `count` screenshots a minute apart on the first machine, a few on the second.
struct browsing_fixture : media_fixture {
  std::string vm, other;
  std::vector<media_item> held;

  // The default of 250 screenshots sit one minute apart from t0 on the first machine. The second
  // machine's five are offset by 30 s, so no two captures share a time. replace sets the store to
  // exactly this list.
  explicit browsing_fixture(int count = 250) {
    auto ids = state->fleet.ids();
    vm = ids.at(0);
    other = ids.at(1);
    for (int n = 0; n < count; ++n) held.push_back(screenshot(vm, n, t0 + minutes{n}));
    for (int n = 0; n < 5; ++n) held.push_back(screenshot(other, n, t0 + minutes{n} + seconds{30}));
    media->store().replace(held);
  }

  json page(const std::string& query, const std::string& machine = {}) {
    // With no machine given, the first machine is used. Any status other than 200 is reported
    // before the body is parsed.
    auto res = get("/api/vms/" + (machine.empty() ? vm : machine) + "/screenshots/page" + query, super_token);
    EXPECT_EQ(res.result_int(), 200) << res.body();
    return body(res);
  }
  static std::vector<std::string> ids_of(const json& page) {
    std::vector<std::string> out;
    for (const auto& it : page["items"]) out.push_back(it["id"]);
    return out;
  }
  // The ids the first machine's screenshots n = from, from - 1, ... (newest first).
  std::vector<std::string> newest_from(int from, int count) const {
    std::vector<std::string> out;
    // Stops at n = 0. For example, from 49 with count 50 gives 49 down to 0, and from -1 gives an
    // empty list.
    for (int n = from; n > from - count && n >= 0; --n) out.push_back("shot-" + vm + "-" + std::to_string(n));
    return out;
  }
};

// Formats a time the way the service writes and reads it, for both query strings and expected
// values.
std::string utc(sys_time t) { return utc_text(t); }

struct paging_case {
  const char* name;
  const char* query;
  // -1 together with shown 0 stands for an empty page.
  int newest;  // n of the first item shown
  int shown;
};

class ScreenshotPaging : public ::testing::TestWithParam<paging_case> {};

TEST_P(ScreenshotPaging, pages_run_newest_first_and_count_the_whole_machine) {
  browsing_fixture f;
  const auto& c = GetParam();
  auto page = f.page(c.query);
  // The total counts all 250 of the first machine's screenshots whatever page is asked for, and
  // never the second machine's five.
  EXPECT_EQ(page["totalCount"], 250);
  EXPECT_EQ(browsing_fixture::ids_of(page), f.newest_from(c.newest, c.shown));
}

// Worked: page 3 of size 7 skips the 14 newest (249 to 236) and starts at 235. Page 3 of size 100
// holds 49 down to 0. Page 4 is empty but still counts 250. With no query the page defaults to
// page 1 of 100.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScreenshotPaging,
    ::testing::Values(paging_case{"defaults_to_the_first_hundred", "", 249, 100},
                      paging_case{"first_page", "?page=1&pageSize=100", 249, 100},
                      paging_case{"middle_page", "?page=2&pageSize=100", 149, 100},
                      paging_case{"last_page_holds_the_rest", "?page=3&pageSize=100", 49, 50},
                      paging_case{"beyond_the_end_is_empty_but_counted", "?page=4&pageSize=100", -1, 0},
                      paging_case{"small_pages", "?page=3&pageSize=7", 235, 7},
                      paging_case{"one_page_of_everything", "?page=1&pageSize=500", 249, 250}),
    [](const auto& info) { return std::string{info.param.name}; });

TEST(ScreenshotPage, items_carry_what_the_browser_shows) {
  browsing_fixture f{0};
  screen_activity excel{"Microsoft Excel", "Q3 Budget.xlsx - Excel", "", "Q3 budget review",
                        desktop_app::excel};
  auto gone = screenshot(f.vm, 1, t0 + minutes{1});
  gone.image_gone = true;
  // The gone item at minute 1 is newer, so it comes first. The other item at 250 ms checks that
  // milliseconds survive in capturedUtc.
  f.media->store().replace({screenshot(f.vm, 0, t0 + milliseconds{250}, excel), gone});

  auto items = f.page("")["items"];
  ASSERT_EQ(items.size(), 2u);
  const auto& lost = items[0];
  // Once its image is gone, an item has no picture reference and no application or title, and
  // fetching the picture by its id answers 404.
  EXPECT_TRUE(lost["screenshotRef"].is_null()) << "its picture is gone";
  EXPECT_TRUE(lost["applicationName"].is_null());
  EXPECT_TRUE(lost["windowTitle"].is_null());
  EXPECT_EQ(f.get("/api/activity/screenshots/" + gone.id, f.super_token).result_int(), 404);

  const auto& shown = items[1];
  EXPECT_EQ(shown["id"], "shot-" + f.vm + "-0");
  EXPECT_EQ(shown["screenshotRef"], shown["id"]);
  EXPECT_EQ(f.get("/api/activity/screenshots/" + shown["screenshotRef"].get<std::string>(), f.super_token)
                .result_int(),
            200);
  EXPECT_EQ(shown["capturedUtc"], utc(t0 + milliseconds{250}));
  EXPECT_EQ(shown["applicationName"], "Microsoft Excel");
  EXPECT_EQ(shown["windowTitle"], "Q3 Budget.xlsx - Excel");
  EXPECT_EQ(shown["taskLabel"], "Q3 budget review");
  // An empty url in the activity is sent as null rather than as an empty string.
  EXPECT_TRUE(shown["url"].is_null());
  EXPECT_EQ(shown["category"], "Productive") << "the seeded rules count spreadsheets as work";
}

struct range_case {
  const char* name;
  std::optional<int> from_minute, to_minute;  // after t0
  int newest;
  int total;
};

class ScreenshotRange : public ::testing::TestWithParam<range_case> {};

TEST_P(ScreenshotRange, keeps_captures_from_the_start_up_to_but_not_at_the_end) {
  browsing_fixture f;
  const auto& c = GetParam();
  std::string query = "?page=1&pageSize=100";
  // The range is half-open: a capture exactly at fromUtc is kept, and one exactly at toUtc is
  // dropped.
  if (c.from_minute) query += "&fromUtc=" + utc(t0 + minutes{*c.from_minute});
  if (c.to_minute) query += "&toUtc=" + utc(t0 + minutes{*c.to_minute});
  auto page = f.page(query);
  EXPECT_EQ(page["totalCount"], c.total);
  // At most one page of 100 is shown even when the range holds more.
  EXPECT_EQ(browsing_fixture::ids_of(page), f.newest_from(c.newest, std::min(c.total, 100)));
}

// Worked: minutes 10 to 20 keep 10 through 19, so 10 items with 19 newest. Start 200 keeps 200
// through 249. End 30 keeps 0 through 29. Equal ends keep nothing.
INSTANTIATE_TEST_SUITE_P(Cases, ScreenshotRange,
                         ::testing::Values(range_case{"both_ends_at_captures", 10, 20, 19, 10},
                                           range_case{"only_a_start", 200, std::nullopt, 249, 50},
                                           range_case{"only_an_end", std::nullopt, 30, 29, 30},
                                           range_case{"an_empty_range", 40, 40, -1, 0},
                                           range_case{"before_everything", -100, -50, -1, 0},
                                           range_case{"around_everything", -100, 1000, 249, 250}),
                         [](const auto& info) { return std::string{info.param.name}; });

TEST(ScreenshotRange, the_second_machine_keeps_its_own_count) {
  browsing_fixture f;
  // The second machine's captures fall at t0 plus 0:30, 1:30, 2:30 and so on, so the range t0 to
  // t0 + 3 min holds three of its five.
  auto page = f.page("?fromUtc=" + utc(t0) + "&toUtc=" + utc(t0 + minutes{3}), f.other);
  EXPECT_EQ(page["totalCount"], 3);
  for (const auto& it : page["items"])
    EXPECT_TRUE(it["id"].get<std::string>().starts_with("shot-" + f.other));
}

TEST(ScreenshotDays, count_the_machine_in_the_callers_calendar) {
  browsing_fixture f{0};
  // 23:30 UTC on the 1st and 00:30 UTC on the 2nd: one day an hour east, two days in UTC.
  auto late = sys_days{year{2026} / 3 / 1} + hours{23} + minutes{30};
  f.media->store().replace(
      {screenshot(f.vm, 0, late), screenshot(f.vm, 1, late + hours{1}), screenshot(f.other, 0, late)});
  // Worked: at offset 0 the two captures fall on the 1st and the 2nd. At +60 they become 00:30 and
  // 01:30 on the 2nd. At -300 they become 18:30 and 19:30 on the 1st. The second machine's capture
  // at the same moment is never counted.
  for (auto [offset, expected] : {std::pair{"0", json::array({{{"date", "2026-03-02"}, {"count", 1}},
                                                              {{"date", "2026-03-01"}, {"count", 1}}})},
                                  std::pair{"60", json::array({{{"date", "2026-03-02"}, {"count", 2}}})},
                                  std::pair{"-300", json::array({{{"date", "2026-03-01"}, {"count", 2}}})}}) {
    auto res = f.get("/api/vms/" + f.vm + "/screenshots/days?utcOffsetMinutes=" + offset, f.super_token);
    ASSERT_EQ(res.result_int(), 200) << res.body();
    EXPECT_EQ(service_fixture::body(res), expected) << offset;
  }
}

struct bad_query_case {
  const char* name;
  const char* path;  // after /api/vms/{vm}
  int status;
  const char* mentions;
};

class BadBrowsingQueries : public ::testing::TestWithParam<bad_query_case> {};

TEST_P(BadBrowsingQueries, answer_with_a_clear_text) {
  browsing_fixture f{3};
  const auto& c = GetParam();
  std::string path = c.path;
  // Paths that begin with /unknown supply their own machine segment. Every other path is put under
  // the first machine.
  auto machine = path.starts_with("/unknown") ? std::string{} : "/" + f.vm;
  auto res = f.get("/api/vms" + machine + path, f.super_token);
  EXPECT_EQ(res.result_int(), c.status) << res.body();
  auto message = service_fixture::body(res)["message"];
  ASSERT_TRUE(message.is_string()) << res.body();
  // The message must contain the given text, either the offending parameter in quotes or the
  // allowed offset range.
  EXPECT_NE(message.get<std::string>().find(c.mentions), std::string::npos) << message;
}

// An end before the start is blamed on fromUtc. Offsets must be whole minutes from -840 to 840, so
// 1.5 and a bare sign fail. Screenshot pages allow up to 500 items, so 501 fails.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadBrowsingQueries,
    ::testing::Values(
        bad_query_case{"page_zero", "/screenshots/page?page=0", 400, "\"page\""},
        bad_query_case{"page_not_a_number", "/screenshots/page?page=two", 400, "\"page\""},
        bad_query_case{"page_negative", "/screenshots/page?page=-1", 400, "\"page\""},
        bad_query_case{"size_zero", "/screenshots/page?pageSize=0", 400, "\"pageSize\""},
        bad_query_case{"size_too_big", "/screenshots/page?pageSize=501", 400, "\"pageSize\""},
        bad_query_case{"start_not_a_time", "/screenshots/page?fromUtc=yesterday", 400, "\"fromUtc\""},
        bad_query_case{"end_not_a_date", "/screenshots/page?toUtc=2026-13-01T00:00:00Z", 400, "\"toUtc\""},
        bad_query_case{"end_before_start",
                       "/screenshots/page?fromUtc=2026-03-02T00:00:00Z&toUtc=2026-03-01T00:00:00Z", 400,
                       "\"fromUtc\""},
        bad_query_case{"offset_too_far_east", "/screenshots/days?utcOffsetMinutes=841", 400, "-840 to 840"},
        bad_query_case{"offset_too_far_west", "/screenshots/days?utcOffsetMinutes=-841", 400, "-840 to 840"},
        bad_query_case{"offset_a_fraction", "/screenshots/days?utcOffsetMinutes=1.5", 400, "-840 to 840"},
        bad_query_case{"offset_a_bare_sign", "/screenshots/days?utcOffsetMinutes=-", 400, "-840 to 840"},
        bad_query_case{"recordings_page_zero", "/recordings/page?page=0", 400, "\"page\""},
        bad_query_case{"recordings_size_too_big", "/recordings/page?pageSize=1000", 400, "\"pageSize\""},
        bad_query_case{"unknown_machine_page", "/unknown-vm/screenshots/page", 404, "No virtual machine"},
        bad_query_case{"unknown_machine_days", "/unknown-vm/screenshots/days", 404, "No virtual machine"},
        bad_query_case{"unknown_machine_recordings", "/unknown-vm/recordings/page", 404,
                       "No virtual machine"}),
    [](const auto& info) { return std::string{info.param.name}; });

TEST(ScreenshotCategories, follow_the_rules_in_force_when_answered) {
  browsing_fixture f{0};
  f.media->store().replace({screenshot(f.vm, 0, t0, {"Notepad", "todo.txt - Notepad", "", "", std::nullopt}),
                            screenshot(f.vm, 1, t0 + minutes{1},
                                       {"Google Chrome", "Lofi beats - YouTube - Google Chrome",
                                        "https://www.youtube.com/watch?v=1", "", desktop_app::chrome})});
  // Categories are read at answer time, so each call reflects the rules in force at that moment.
  auto categories = [&] {
    std::vector<std::string> out;
    auto page = f.page("");
    for (const auto& it : page["items"]) out.push_back(it["category"]);
    return out;  // newest first: the video, then the notes
  };
  // With only the seeded rules, the video counts as Unproductive and Notepad matches no rule.
  EXPECT_EQ(categories(), (std::vector<std::string>{"Unproductive", "Unknown"}));

  auto& rules = f.state->category_rules;
  // The upper-case pattern still matches Notepad, so application matching ignores case. The added
  // url rule then turns the video from Unproductive to Neutral.
  auto notes = rules.add(rule_field::application, "NOTEPAD", "Productive", 50);
  auto videos = rules.add(rule_field::url, "youtube.com", "Neutral", 1);
  EXPECT_EQ(categories(), (std::vector<std::string>{"Neutral", "Productive"}));

  rules.remove(notes.id);
  rules.remove(videos.id);
  // Removing both rules brings back the seeded answers.
  EXPECT_EQ(categories(), (std::vector<std::string>{"Unproductive", "Unknown"}));
}

struct deletion_case {
  const char* name;
  const char* who;    // super, admin, monitor
  const char* grant;  // a capability the administrator is given first, or none
  bool recording;
  bool known;
  int status;
};

class DeleteOne : public ::testing::TestWithParam<deletion_case> {};

TEST_P(DeleteOne, needs_the_capability_of_its_kind_and_leaves_an_audit_event) {
  browsing_fixture f{4};
  const auto& c = GetParam();
  auto held = f.media->store().items();
  // Adds one scheduled 300 s recording of 5000 bytes to the four screenshots, so both kinds can be
  // deleted.
  held.push_back(recording(f.vm, 0, t0 + hours{1}, recording_trigger::scheduled, 300, 5000));
  f.media->store().replace(held);
  // The administrator is given the named capability before the call. Rows with no grant leave the
  // administrator as seeded.
  if (c.grant) f.state->accounts.set_capabilities("admin", {c.grant});
  std::string token = std::string{c.who} == "super"   ? f.super_token
                      : std::string{c.who} == "admin" ? f.admin_token
                                                      : f.monitor_token;
  const auto kind = c.recording ? media_kind::recording : media_kind::screenshot;
  // Known ids target screenshot 2 of the four or the single recording. Unknown rows use an id the
  // store never held.
  const std::string id = !c.known ? "no-such-id" : c.recording ? "rec-" + f.vm + "-0" : "shot-" + f.vm + "-2";
  // Recordings are deleted by id alone, while screenshots are deleted under their machine's path.
  const auto target = c.recording ? "/api/recordings/" + id : "/api/vms/" + f.vm + "/screenshots/" + id;
  const auto audits_before = f.state->audit.size();

  auto res = f.del(target, token);
  EXPECT_EQ(res.result_int(), c.status) << res.body();
  const bool deleted = c.status == 204;
  // The store is only checked for known ids: a refused deletion leaves the item, a successful one
  // removes it.
  if (c.known) {
    EXPECT_EQ(f.media->store().find(kind, id).has_value(), !deleted);
  }
  // A successful deletion adds exactly one audit event, and a refusal adds none.
  EXPECT_EQ(f.state->audit.size(), audits_before + (deleted ? 1 : 0));
  if (deleted) {
    audit_filter by_type;
    by_type.event_type = c.recording ? "RecordingDeleted" : "ScreenshotDeleted";
    auto events = f.state->audit.query(by_type);
    ASSERT_FALSE(events.items.empty());
    EXPECT_EQ(events.items.front().vm_id, f.vm);
    EXPECT_NE(events.items.front().metadata.value_or("").find(id), std::string::npos);
    // Nothing is left for the archiver either.
    for (const auto& pending : f.list_all(c.recording ? "Recording" : "Screenshot"))
      EXPECT_NE(pending["id"], id);
  } else {
    EXPECT_TRUE(service_fixture::body(res)["message"].is_string());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeleteOne,
    ::testing::Values(
        deletion_case{"super_deletes_a_screenshot", "super", nullptr, false, true, 204},
        deletion_case{"admin_with_the_capability_deletes_a_screenshot", "admin", "DeleteScreenshots", false,
                      true, 204},
        deletion_case{"admin_without_it_keeps_a_screenshot", "admin", nullptr, false, true, 403},
        deletion_case{"admin_with_the_other_kind_keeps_a_screenshot", "admin", "DeleteRecordings", false,
                      true, 403},
        deletion_case{"monitor_may_not_delete_a_screenshot", "monitor", nullptr, false, true, 403},
        deletion_case{"an_unknown_screenshot", "super", nullptr, false, false, 404},
        deletion_case{"super_deletes_a_recording", "super", nullptr, true, true, 204},
        deletion_case{"admin_with_the_capability_deletes_a_recording", "admin", "DeleteRecordings", true,
                      true, 204},
        deletion_case{"admin_with_the_other_kind_keeps_a_recording", "admin", "DeleteScreenshots", true, true,
                      403},
        deletion_case{"monitor_may_not_delete_a_recording", "monitor", nullptr, true, true, 403},
        deletion_case{"an_unknown_recording", "super", nullptr, true, false, 404}),
    [](const auto& info) { return std::string{info.param.name}; });

TEST(DeleteOne, a_screenshot_is_found_only_under_its_own_machine) {
  browsing_fixture f{3};
  const auto id = "shot-" + f.vm + "-1";
  // Under another machine or an unknown one, the screenshot is not found and the count below stays
  // at 3.
  EXPECT_EQ(f.del("/api/vms/" + f.other + "/screenshots/" + id, f.super_token).result_int(), 404);
  EXPECT_EQ(f.del("/api/vms/unknown-vm/screenshots/" + id, f.super_token).result_int(), 404);
  EXPECT_EQ(f.page("")["totalCount"], 3);
  EXPECT_EQ(f.del("/api/vms/" + f.vm + "/screenshots/" + id, f.super_token).result_int(), 204);
  EXPECT_EQ(f.page("")["totalCount"], 2);
  // A second deletion of the same id finds nothing and answers 404.
  EXPECT_EQ(f.del("/api/vms/" + f.vm + "/screenshots/" + id, f.super_token).result_int(), 404) << "only once";
}

TEST(RecordingPage, pages_newest_first_with_length_size_and_kind) {
  browsing_fixture f{0};
  std::vector<media_item> recs;
  // Recordings start five minutes apart. Every n ending in 3 is an on-demand recording of 95 s,
  // the rest are scheduled recordings of 300 s. Sizes run 4000 + n, so each item can be told
  // apart.
  for (int n = 0; n < 150; ++n)
    recs.push_back(recording(f.vm, n, t0 + minutes{5 * n},
                             n % 10 == 3 ? recording_trigger::on_demand : recording_trigger::scheduled,
                             n % 10 == 3 ? 95 : 300, 4000 + static_cast<std::size_t>(n)));
  // The second machine's recording must stay out of the first machine's total of 150.
  recs.push_back(recording(f.other, 0, t0, recording_trigger::scheduled, 300, 4000));
  f.media->store().replace(recs);

  auto first = service_fixture::body(
      f.get("/api/vms/" + f.vm + "/recordings/page?page=1&pageSize=100", f.super_token));
  auto second = service_fixture::body(
      f.get("/api/vms/" + f.vm + "/recordings/page?page=2&pageSize=100", f.super_token));
  auto beyond = service_fixture::body(
      f.get("/api/vms/" + f.vm + "/recordings/page?page=3&pageSize=100", f.super_token));
  for (const auto* page : {&first, &second, &beyond}) EXPECT_EQ((*page)["totalCount"], 150);
  ASSERT_EQ(first["items"].size(), 100u);
  ASSERT_EQ(second["items"].size(), 50u);
  EXPECT_TRUE(beyond["items"].empty());

  std::vector<json> all;
  for (const auto* page : {&first, &second})
    for (const auto& it : (*page)["items"]) all.push_back(it);
  for (std::size_t i = 0; i < all.size(); ++i) {
    // Across both pages, index i holds recording 149 - i, e.g. the first item of page two is 49.
    const int n = 149 - static_cast<int>(i);
    const auto& it = all[i];
    EXPECT_EQ(it["id"], "rec-" + f.vm + "-" + std::to_string(n));
    EXPECT_EQ(it["startedUtc"], utc(t0 + minutes{5 * n}));
    EXPECT_EQ(it["kind"], n % 10 == 3 ? "OnDemand" : "Scheduled");
    EXPECT_EQ(it["durationSeconds"], n % 10 == 3 ? 95 : 300);
    EXPECT_EQ(it["sizeBytes"], 4000 + n);
  }
}

TEST(RecordingPage, is_behind_the_recordings_tab) {
  browsing_fixture f{0};
  // Taking away only the Recordings tab blocks the recordings page, while the screenshots page
  // still answers 200 for the same account.
  f.state->accounts.set_tab_permission("admin", "Recordings", "None");
  auto res = f.get("/api/vms/" + f.vm + "/recordings/page", f.admin_token);
  EXPECT_EQ(res.result_int(), 403) << res.body();
  EXPECT_EQ(f.get("/api/vms/" + f.vm + "/screenshots/page", f.admin_token).result_int(), 200);
}
}  // namespace
}  // namespace vt::demo::media
