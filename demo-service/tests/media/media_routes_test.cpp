// The media calls through the whole dispatch path, without sockets.
#include "auth/crypto.hpp"
#include "media/media_seed.hpp"
#include "media/media_service.hpp"
#include "media_fixture.hpp"
#include "media_test_support.hpp"

#include <gtest/gtest.h>

#include <set>

namespace vt::demo::media {
namespace {
using vt::demo::testing::service_fixture;
using json = nlohmann::json;
using testing::media_fixture;
using testing::shared_library;

// Each recording on the pending list must carry every field as the listed JSON type, with a
// parseable capture time.
TEST(MediaRoutes, pending_items_carry_every_field_the_archiver_reads) {
  media_fixture f;
  auto items = f.list_all("Recording");
  ASSERT_FALSE(items.empty());
  for (const auto& it : items) {
    EXPECT_EQ(it["kind"], "Recording");
    for (const char* field : {"key", "capturedUtc", "employeeName", "vmName", "virtualMachineId",
                              "fileExtension", "downloadPath", "id"})
      EXPECT_TRUE(it[field].is_string()) << field << " in " << it.dump();
    EXPECT_TRUE(it["sizeBytes"].is_number_unsigned());
    EXPECT_TRUE(parse_utc_text(it["capturedUtc"].get<std::string>()));
    // The download path is built from the item id, so clients can follow it without building their
    // own.
    EXPECT_EQ(it["downloadPath"], "/api/recordings/" + it["id"].get<std::string>() + "/content");
  }
}

TEST(MediaRoutes, a_download_answers_the_listed_size_and_type) {
  media_fixture f;
  for (const char* kind : {"Recording", "Screenshot"}) {
    auto items = f.list_all(kind);
    ASSERT_FALSE(items.empty());
    // Samples every seventh item of each kind, starting at index 0, rather than downloading all of
    // them.
    for (std::size_t i = 0; i < items.size(); i += 7) {
      auto res = f.get(items[i]["downloadPath"], f.super_token);
      ASSERT_EQ(res.result_int(), 200);
      EXPECT_EQ(res.body().size(), items[i]["sizeBytes"].get<std::size_t>());
      // The Content-Length header must match the body actually sent, which must match the listed
      // `sizeBytes`.
      EXPECT_EQ(res[http::field::content_length], std::to_string(res.body().size()));
      EXPECT_EQ(res[http::field::content_type],
                std::string{kind} == "Recording" ? "video/mp4" : "image/jpeg");
      // Screenshots must decode as full-width JPEGs; recordings need only a box layout whose sizes
      // add up.
      if (std::string{kind} == "Screenshot") {
        auto img = testing::decode_jpeg(res.body());
        ASSERT_TRUE(img);
        EXPECT_EQ(img->width, screenshot_width);
      } else {
        EXPECT_TRUE(testing::boxes(res.body()));
      }
    }
  }
}

// The seeded data must include the names, extensions and file name clashes that trip up a client
// saving files locally.
TEST(MediaRoutes, the_seeded_set_holds_the_awkward_cases_a_saving_client_meets) {
  media_fixture f;
  auto shots = f.list_all("Screenshot"), recs = f.list_all("Recording");
  EXPECT_GE(shots.size(), 200u);
  EXPECT_GE(recs.size(), 30u);
  std::set<std::string> keys, names, extensions;
  bool non_ascii = false, full_stop = false, long_bytes = false;
  for (const auto* list : {&shots, &recs})
    for (const auto& it : *list) {
      // `insert(...).second` is false on a repeat, so any duplicated kind plus key pair fails
      // here.
      EXPECT_TRUE(keys.insert(it["kind"].get<std::string>() + it["key"].get<std::string>()).second);
      auto name = it["employeeName"].get<std::string>();
      names.insert(name);
      extensions.insert(it["fileExtension"].get<std::string>());
      // A byte above 127 can only be part of a multi-byte UTF-8 character, so this finds names
      // with non-ASCII text.
      non_ascii |=
          std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) > 127; });
      full_stop |= name.ends_with(".");
      // Counts bytes, not characters: a name of multi-byte characters passes 120 with fewer
      // letters.
      long_bytes |= name.size() > 120;
    }
  EXPECT_TRUE(non_ascii);
  EXPECT_TRUE(full_stop);
  EXPECT_TRUE(long_bytes);
  EXPECT_TRUE(extensions.contains("")) << "some items leave the extension out";

  // Two items of one machine in one second whose keys share the first eight letters
  // and digits after the last "/": the same local file name.
  auto key8 = [](const json& it) {
    // Only screenshot keys are cut to what follows the last "/"; recording keys are used whole, so
    // "rec/2024/Ab-12_cd.EF.34" gives "rec2024A".
    auto key = it["key"].get<std::string>();
    if (it["kind"] == "Screenshot" && key.rfind('/') != std::string::npos)
      key = key.substr(key.rfind('/') + 1);
    std::string out;
    for (char c : key)
      if (std::isalnum(static_cast<unsigned char>(c)) && out.size() < 8) out.push_back(c);
    return out;
  };
  for (const auto* list : {&shots, &recs}) {
    // Groups by machine id, the first 19 characters of the capture time (date and time to the
    // second) and the eight-character stem; a group of two or more is a clash of local file names.
    std::map<std::string, int> same;
    for (const auto& it : *list)
      ++same[it["virtualMachineId"].get<std::string>() + it["capturedUtc"].get<std::string>().substr(0, 19) +
             key8(it)];
    EXPECT_TRUE(std::any_of(same.begin(), same.end(), [](const auto& kv) { return kv.second > 1; }))
        << "a collision in " << (list == &shots ? "screenshots" : "recordings");
  }
}

TEST(MediaRoutes, receipts_take_items_off_the_pending_list) {
  media_fixture f;
  auto before = f.list_all("Screenshot");
  json items = json::array();
  // Relies on at least 25 pending screenshots; fewer would index past the end of `before`.
  for (std::size_t i = 0; i < 25; ++i) items.push_back(f.receipt(before[i]));
  auto res = f.post("/api/media-archive/receipts", {{"deviceName", "ADMIN-LAPTOP"}, {"items", items}},
                    f.admin_token);
  ASSERT_EQ(res.result_int(), 200) << res.body();
  EXPECT_EQ(service_fixture::body(res)["accepted"], 25);
  EXPECT_TRUE(service_fixture::body(res)["rejected"].empty());
  // A page size of 13 forces several cursor pages, so the count also checks that paging loses or
  // repeats nothing.
  auto after = f.list_all("Screenshot", 13);
  EXPECT_EQ(after.size(), before.size() - 25);
  auto status = service_fixture::body(f.get("/api/media-archive/status", f.monitor_token));
  // The status figure counts the same pending screenshots the listing returns.
  EXPECT_EQ(status["pendingScreenshotFiles"], after.size());
  // The device named in the receipt is recorded as the last one that saved.
  EXPECT_EQ(status["lastSavedDevice"], "ADMIN-LAPTOP");
  EXPECT_TRUE(status["lastSavedUtc"].is_string());
}

TEST(MediaRoutes, receipts_answer_unknown_keys_and_wrong_sizes_in_rejected) {
  media_fixture f;
  auto first = f.list_all("Recording").front();
  auto wrong = f.receipt(first);
  // One byte more than listed is enough for the receipt to be refused.
  wrong["sizeBytes"] = first["sizeBytes"].get<std::uint64_t>() + 1;
  auto res =
      f.post("/api/media-archive/receipts",
             {{"deviceName", "PC"},
              {"items", json::array({wrong, {{"kind", "Screenshot"}, {"key", "nope"}, {"sizeBytes", 5}}})}},
             f.super_token);
  ASSERT_EQ(res.result_int(), 200);
  auto b = service_fixture::body(res);
  EXPECT_EQ(b["accepted"], 0);
  ASSERT_EQ(b["rejected"].size(), 2u);
  // Rejections keep request order: index 1 answers the second receipt, the unknown key, and the
  // text quotes the key given.
  EXPECT_EQ(b["rejected"][1], "No screenshot with the key \"nope\" is held by the server.");
}

TEST(MediaRoutes, the_device_name_limit_counts_characters_not_bytes) {
  media_fixture f;
  struct dcase {
    const char* name;
    std::string first, more;
  };
  // Every case builds its text from characters of two or more bytes; the combining case adds marks
  // after one "e", so each mark counts as its own character.
  for (const auto& d : {dcase{"Cyrillic", "Ж", "Ж"}, dcase{"CJK", "漢", "漢"}, dcase{"emoji", "😀", "😀"},
                        dcase{"combining marks", "e", "\u0301"}}) {
    for (const std::size_t characters : {std::size_t{255}, std::size_t{256}}) {
      SCOPED_TRACE(std::string{d.name} + ", " + std::to_string(characters));
      std::string device = d.first;
      // `first` plus `characters - 1` copies of `more` gives exactly 255 or 256 characters; 255
      // emoji are 1020 bytes and must still be accepted.
      for (std::size_t i = 1; i < characters; ++i) device += d.more;
      auto res = f.post("/api/media-archive/receipts", {{"deviceName", device}, {"items", json::array()}},
                        f.admin_token);
      // 255 characters is the highest accepted length and 256 the lowest refused one.
      if (characters <= 255) {
        EXPECT_EQ(res.result_int(), 200) << res.body();
      } else {
        EXPECT_EQ(res.result_int(), 400);
        EXPECT_EQ(service_fixture::body(res)["message"],
                  "\"deviceName\" must be a text of 1 to 255 characters.");
      }
    }
  }
}

struct malformed_case {
  const char* name;
  std::string body;
  std::string message;
};

class MalformedReceipts : public ::testing::TestWithParam<malformed_case> {};

TEST_P(MalformedReceipts, answer_400_with_a_clear_text_and_change_nothing) {
  media_fixture f;
  auto before = f.list_all("Screenshot").size();
  auto res = f.post_raw("/api/media-archive/receipts", GetParam().body, f.super_token);
  EXPECT_EQ(res.result_int(), 400);
  // An empty expected message means only the status is checked, used for bodies that are not a
  // JSON object.
  if (!GetParam().message.empty()) {
    EXPECT_EQ(service_fixture::body(res)["message"], GetParam().message);
  }
  EXPECT_EQ(f.list_all("Screenshot").size(), before);
}

// A valid receipt placed first shows that receipts are numbered from 1 and that an earlier good
// entry does not hide a later bad one.
const std::string good_item = R"({"kind":"Screenshot","key":"k","sizeBytes":1})";

// The size cases show that only a non-negative JSON integer is accepted: -1, 1.5 and the text "1"
// are all refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedReceipts,
    ::testing::Values(
        malformed_case{"not_json", "{deviceName:", ""}, malformed_case{"not_an_object", "[]", ""},
        malformed_case{"no_device", R"({"items":[]})",
                       "\"deviceName\" must be a text of 1 to 255 characters."},
        malformed_case{"blank_device", R"({"deviceName":"  ","items":[]})",
                       "\"deviceName\" must be a text of 1 to 255 characters."},
        malformed_case{"device_not_text", R"({"deviceName":5,"items":[]})",
                       "\"deviceName\" must be a text of 1 to 255 characters."},
        malformed_case{"items_missing", R"({"deviceName":"PC"})", "\"items\" must be a list."},
        malformed_case{"items_not_list", R"({"deviceName":"PC","items":{}})", "\"items\" must be a list."},
        malformed_case{"entry_not_object", R"({"deviceName":"PC","items":[5]})",
                       "Receipt 1: each receipt must be an object."},
        malformed_case{"bad_kind",
                       R"({"deviceName":"PC","items":[)" + good_item +
                           R"(,{"kind":"Video","key":"k","sizeBytes":1}]})",
                       "Receipt 2: \"kind\" must be Recording or Screenshot."},
        malformed_case{"empty_key",
                       R"({"deviceName":"PC","items":[{"kind":"Screenshot","key":"","sizeBytes":1}]})",
                       "Receipt 1: \"key\" must be a non-empty text."},
        malformed_case{"negative_size",
                       R"({"deviceName":"PC","items":[{"kind":"Screenshot","key":"k","sizeBytes":-1}]})",
                       "Receipt 1: \"sizeBytes\" must be a whole number from 0."},
        malformed_case{"fractional_size",
                       R"({"deviceName":"PC","items":[{"kind":"Screenshot","key":"k","sizeBytes":1.5}]})",
                       "Receipt 1: \"sizeBytes\" must be a whole number from 0."},
        malformed_case{"size_as_text",
                       R"({"deviceName":"PC","items":[{"kind":"Screenshot","key":"k","sizeBytes":"1"}]})",
                       "Receipt 1: \"sizeBytes\" must be a whole number from 0."}),
    [](const auto& info) { return std::string{info.param.name}; });

struct listing_error_case {
  const char* name;
  std::string query;
  std::string message;
};

class ListingErrors : public ::testing::TestWithParam<listing_error_case> {};

TEST_P(ListingErrors, answer_400_with_a_clear_text) {
  media_fixture f;
  // Each query reaches the pending listing with a valid super token, so only the parameter check
  // can refuse it.
  auto res = f.get("/api/media-archive/pending?" + GetParam().query, f.super_token);
  EXPECT_EQ(res.result_int(), 400);
  EXPECT_EQ(service_fixture::body(res)["message"], GetParam().message);
}

// The kind check is case-sensitive, and `limit` must be an integer from 1 to 500.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListingErrors,
    ::testing::Values(listing_error_case{"no_kind", "limit=5", "\"kind\" must be Recording or Screenshot."},
                      listing_error_case{"lower_case_kind", "kind=recording",
                                         "\"kind\" must be Recording or Screenshot."},
                      listing_error_case{"zero_limit", "kind=Screenshot&limit=0",
                                         "\"limit\" must be a whole number from 1 to 500."},
                      listing_error_case{"big_limit", "kind=Screenshot&limit=501",
                                         "\"limit\" must be a whole number from 1 to 500."},
                      listing_error_case{"text_limit", "kind=Screenshot&limit=ten",
                                         "\"limit\" must be a whole number from 1 to 500."},
                      listing_error_case{"bad_cursor", "kind=Screenshot&cursor=abc",
                                         "The cursor is not valid for this list; start again without one."}),
    [](const auto& info) { return std::string{info.param.name}; });

struct access_case {
  const char* name;
  http::verb method;
  std::string target;
  std::string body;
  const char* who;  // "none", "bad", "monitor"
  int status;
};

class Access : public ::testing::TestWithParam<access_case> {};

TEST_P(Access, is_checked_on_every_call) {
  media_fixture f;
  const auto& c = GetParam();
  // The first machine of the fleet stands in for `{vm}` wherever a route needs a real machine.
  auto vm = f.state->fleet.ids().front();
  auto target = c.target;
  if (auto at = target.find("{vm}"); at != std::string::npos) target.replace(at, 4, vm);
  // "x.y.z" is a token that fails verification, giving 401 rather than the 403 of a valid
  // read-only token.
  std::string token = std::string{c.who} == "monitor" ? f.monitor_token
                      : std::string{c.who} == "bad"   ? "x.y.z"
                                                      : "";
  std::vector<std::pair<std::string, std::string>> h;
  if (!token.empty()) h.emplace_back("Authorization", "Bearer " + token);
  auto res = f.call(c.method, target, c.body, h).res;
  EXPECT_EQ(res.result_int(), c.status) << res.body();
  // Every refusal, whether 401 or 403, still carries a text message.
  EXPECT_TRUE(service_fixture::body(res)["message"].is_string());
}

// Only the monitor case sends a well-formed clear body, so its 403 comes from the role and not
// from the input.
INSTANTIATE_TEST_SUITE_P(
    Cases, Access,
    ::testing::Values(
        access_case{"pending_without_token", http::verb::get, "/api/media-archive/pending?kind=Screenshot",
                    "", "none", 401},
        access_case{"pending_with_bad_token", http::verb::get, "/api/media-archive/pending?kind=Recording",
                    "", "bad", 401},
        access_case{"status_without_token", http::verb::get, "/api/media-archive/status", "", "none", 401},
        access_case{"receipts_without_token", http::verb::post, "/api/media-archive/receipts", "{}", "none",
                    401},
        access_case{"download_without_token", http::verb::get, "/api/recordings/x/content", "", "none", 401},
        access_case{"screenshot_without_token", http::verb::get, "/api/activity/screenshots/x", "", "none",
                    401},
        access_case{"clear_without_token", http::verb::post, "/api/vms/{vm}/media/clear", "{}", "none", 401},
        access_case{"clear_by_a_read_only_monitor", http::verb::post, "/api/vms/{vm}/media/clear",
                    R"({"asOfUtc":"2025-01-01T00:00:00Z"})", "monitor", 403}),
    [](const auto& info) { return std::string{info.param.name}; });

TEST(MediaRoutes, the_recordings_tab_at_none_refuses_recordings_but_not_screenshots) {
  media_fixture f;
  // Sets the admin's Recordings tab to None; screenshots are governed separately.
  f.state->accounts.set_tab_permission("admin", "Recordings", "None");
  auto recs = f.get("/api/media-archive/pending?kind=Recording", f.admin_token);
  EXPECT_EQ(recs.result_int(), 403);
  auto shots = f.get("/api/media-archive/pending?kind=Screenshot", f.admin_token);
  EXPECT_EQ(shots.result_int(), 200);
  auto rec = f.list_all("Recording").front();
  // The recording download is refused too, not just the listing.
  EXPECT_EQ(f.get(rec["downloadPath"], f.admin_token).result_int(), 403);
  auto res = f.post("/api/media-archive/receipts",
                    {{"deviceName", "PC"}, {"items", json::array({f.receipt(rec)})}}, f.admin_token);
  ASSERT_EQ(res.result_int(), 200);
  // A receipt for a recording is still answered with 200, but it ends up in `rejected` instead of
  // the call failing.
  EXPECT_EQ(service_fixture::body(res)["accepted"], 0);
  EXPECT_EQ(service_fixture::body(res)["rejected"].size(), 1u);
}

TEST(MediaRoutes, an_unknown_download_answers_404) {
  media_fixture f;
  EXPECT_EQ(f.get("/api/recordings/nope/content", f.super_token).result_int(), 404);
  auto shot = f.list_all("Screenshot").front();
  // A screenshot id is not a recording id.
  EXPECT_EQ(
      f.get("/api/recordings/" + shot["id"].get<std::string>() + "/content", f.super_token).result_int(),
      404);
}

// Save & Clear as the service sees it: save some, clear as of a cut-off.
TEST(MediaRoutes, clear_removes_what_was_saved_and_counts_what_was_not) {
  media_fixture f;
  auto shots = f.list_all("Screenshot");
  auto recs = f.list_all("Recording");
  auto vm = shots.front()["virtualMachineId"].get<std::string>();
  json items = json::array();
  std::uint64_t saved_shot_bytes = 0, saved_rec_bytes = 0;
  std::size_t saved_shots = 0, saved_recs = 0, unsaved_shots = 0, unsaved_recs = 0;
  // `save` flips after every item of the machine, across both lists in turn, so every other item
  // is saved and the rest are left pending.
  bool save = true;
  for (const auto* list : {&shots, &recs})
    for (const auto& it : *list) {
      if (it["virtualMachineId"] != vm) continue;
      bool rec = it["kind"] == "Recording";
      if (save) {
        items.push_back(f.receipt(it));
        (rec ? saved_rec_bytes : saved_shot_bytes) += it["sizeBytes"].get<std::uint64_t>();
        ++(rec ? saved_recs : saved_shots);
      } else {
        ++(rec ? unsaved_recs : unsaved_shots);
      }
      save = !save;
    }
  ASSERT_EQ(f.post("/api/media-archive/receipts", {{"deviceName", "PC"}, {"items", items}}, f.super_token)
                .result_int(),
            200);
  // A cut-off of now covers every item that already exists for the machine.
  auto res = f.post("/api/vms/" + vm + "/media/clear",
                    {{"asOfUtc", utc_text(std::chrono::system_clock::now())}}, f.super_token);
  ASSERT_EQ(res.result_int(), 200) << res.body();
  auto b = service_fixture::body(res);
  EXPECT_EQ(b["screenshotsCleared"], saved_shots);
  EXPECT_EQ(b["recordingsCleared"], saved_recs);
  // The cleared byte totals must equal the sums of `sizeBytes` over the saved items.
  EXPECT_EQ(b["screenshotBytes"], saved_shot_bytes);
  EXPECT_EQ(b["recordingBytes"], saved_rec_bytes);
  EXPECT_EQ(b["screenshotFilesNotSaved"], unsaved_shots);
  EXPECT_EQ(b["recordingsNotSaved"], unsaved_recs);
  // The unsaved stay pending; the cleared ones are gone.
  auto left = f.list_all("Screenshot");
  // Only the unsaved screenshots of the machine remain pending after the clear.
  EXPECT_EQ(
      std::count_if(left.begin(), left.end(), [&](const json& it) { return it["virtualMachineId"] == vm; }),
      static_cast<long>(unsaved_shots));
  // The machine comes from `shots.front()` and `save` starts true, so `items[0]` is that
  // screenshot's receipt; its download must now answer 404.
  EXPECT_EQ(f.get(items[0]["kind"] == "Screenshot" ? shots.front()["downloadPath"].get<std::string>() : "/x",
                  f.super_token)
                .result_int(),
            404);
}

TEST(MediaRoutes, clear_with_only_screenshot_deletion_leaves_saved_recordings) {
  media_fixture f;
  // With only DeleteScreenshots, a clear must leave even a saved recording in place.
  f.state->accounts.set_capabilities("admin", {"DeleteScreenshots"});
  auto recs = f.list_all("Recording");
  auto vm = recs.front()["virtualMachineId"].get<std::string>();
  ASSERT_EQ(f.post("/api/media-archive/receipts",
                   {{"deviceName", "PC"}, {"items", json::array({f.receipt(recs.front())})}}, f.super_token)
                .result_int(),
            200);
  auto res = f.post("/api/vms/" + vm + "/media/clear",
                    {{"asOfUtc", utc_text(std::chrono::system_clock::now())}}, f.admin_token);
  ASSERT_EQ(res.result_int(), 200) << res.body();
  EXPECT_EQ(service_fixture::body(res)["recordingsCleared"], 0);
  // The saved recording still downloads, which confirms nothing was removed.
  EXPECT_EQ(f.get(recs.front()["downloadPath"], f.super_token).result_int(), 200);
}

struct clear_error_case {
  const char* name;
  std::string vm;  // "{vm}" for a real one
  std::string body;
  const char* caps;  // "none" or "all"
  int status;
  std::string message;
};

class ClearErrors : public ::testing::TestWithParam<clear_error_case> {};

TEST_P(ClearErrors, answer_with_a_clear_text) {
  media_fixture f;
  const auto& c = GetParam();
  // "none" takes every capability away; "all" grants both delete capabilities so that only the
  // input can fail.
  if (std::string{c.caps} == "none")
    f.state->accounts.set_capabilities("admin", {});
  else
    f.state->accounts.set_capabilities("admin", {"DeleteRecordings", "DeleteScreenshots"});
  // A literal id such as "no-such-vm" is used as given, to reach the 404 case.
  auto vm = c.vm == "{vm}" ? f.state->fleet.ids().front() : c.vm;
  auto res = f.post_raw("/api/vms/" + vm + "/media/clear", c.body, f.admin_token);
  EXPECT_EQ(res.result_int(), c.status);
  EXPECT_EQ(service_fixture::body(res)["message"], c.message);
}

// February 30 does not exist, so a well-formed but impossible date is refused like a missing time
// zone.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClearErrors,
    ::testing::Values(clear_error_case{"no_deletion_capability", "{vm}",
                                       R"({"asOfUtc":"2025-01-01T00:00:00Z"})", "none", 403,
                                       "You do not have permission to delete recordings or screenshots."},
                      clear_error_case{"missing_cut_off", "{vm}", "{}", "all", 400,
                                       "\"asOfUtc\" must be an ISO 8601 UTC time."},
                      clear_error_case{"cut_off_without_zone", "{vm}", R"({"asOfUtc":"2025-01-01T00:00:00"})",
                                       "all", 400, "\"asOfUtc\" must be an ISO 8601 UTC time."},
                      clear_error_case{"cut_off_not_a_date", "{vm}", R"({"asOfUtc":"2025-02-30T00:00:00Z"})",
                                       "all", 400, "\"asOfUtc\" must be an ISO 8601 UTC time."},
                      clear_error_case{"unknown_machine", "no-such-vm",
                                       R"({"asOfUtc":"2025-01-01T00:00:00Z"})", "all", 404,
                                       "Workstation not found."}),
    [](const auto& info) { return std::string{info.param.name}; });

TEST(MediaRoutes, a_cut_off_in_the_future_covers_only_what_exists_now) {
  media_fixture f;
  auto shots = f.list_all("Screenshot");
  auto vm = shots.front()["virtualMachineId"].get<std::string>();
  // A far-future cut-off is accepted, yet it covers only items that exist now, and unsaved ones
  // are still counted.
  auto res = f.post("/api/vms/" + vm + "/media/clear", {{"asOfUtc", "2999-01-01T00:00:00Z"}}, f.super_token);
  ASSERT_EQ(res.result_int(), 200);
  EXPECT_GT(service_fixture::body(res)["screenshotFilesNotSaved"].get<int>(), 0);
}

// Test control.
TEST(MediaTestControl, a_bulk_set_replaces_the_pending_media_with_the_sizes_asked) {
  media_fixture f;
  // Test control calls go without a token.
  auto res = f.post(
      "/__test/media/set",
      {{"screenshots", 30}, {"screenshotBytes", 200000}, {"recordings", 2}, {"recordingBytes", 3000000}});
  ASSERT_EQ(res.result_int(), 200) << res.body();
  // 30 × 200000 + 2 × 3000000 = 12000000 bytes in total.
  EXPECT_EQ(service_fixture::body(res)["totalBytes"], 30 * 200000 + 2 * 3000000);
  // With a page size of 7, the 30 items take five pages: 7, 7, 7, 7, 2.
  auto shots = f.list_all("Screenshot", 7);
  auto recs = f.list_all("Recording");
  ASSERT_EQ(shots.size(), 30u);
  ASSERT_EQ(recs.size(), 2u);
  std::set<std::string> hashes;
  for (const auto& it : shots) {
    auto bytes = f.get(it["downloadPath"], f.super_token).body();
    EXPECT_EQ(bytes.size(), 200000u);
    hashes.insert(sha256_hex(bytes));
  }
  // Distinct hashes show that the files are not copies of one buffer of the asked size.
  EXPECT_EQ(hashes.size(), 30u) << "every file has bytes of its own";
  auto rec = f.get(recs[1]["downloadPath"], f.super_token).body();
  EXPECT_EQ(rec.size(), 3000000u);
  // Even a recording grown to an asked size keeps a valid box layout.
  EXPECT_TRUE(testing::boxes(rec));
}

TEST(MediaTestControl, truncated_downloads_answer_short_bodies_for_the_count_asked) {
  media_fixture f;
  auto shot = f.list_all("Screenshot").front();
  auto size = shot["sizeBytes"].get<std::size_t>();
  // A count of 1 cuts only the next download.
  ASSERT_EQ(f.post("/__test/media/truncate-downloads", {{"count", 1}}).result_int(), 204);
  auto cut = f.get(shot["downloadPath"], f.super_token);
  EXPECT_EQ(cut.result_int(), 200);
  // Without `keepBytes` the body is half the size, rounded down by integer division, and the
  // header reports the short length.
  EXPECT_EQ(cut.body().size(), size / 2);
  EXPECT_EQ(cut[http::field::content_length], std::to_string(size / 2));
  // The next download is full size again, since the count was used up.
  EXPECT_EQ(f.get(shot["downloadPath"], f.super_token).body().size(), size);
  ASSERT_EQ(f.post("/__test/media/truncate-downloads", {{"count", 1}, {"keepBytes", 10}}).result_int(), 204);
  EXPECT_EQ(f.get(shot["downloadPath"], f.super_token).body().size(), 10u);
}

// The generic fault with `truncate` sends a short body and closes the connection.
TEST(MediaTestControl, the_generic_fault_cuts_a_download_connection) {
  media_fixture f;
  auto shot = f.list_all("Screenshot").front();
  ASSERT_EQ(f.post("/__test/fault", {{"path", shot["downloadPath"]}, {"count", 1}, {"truncate", true}})
                .result_int(),
            204);
  auto r = f.call(http::verb::get, shot["downloadPath"], {}, {{"Authorization", "Bearer " + f.super_token}});
  EXPECT_TRUE(r.close_after);
  EXPECT_LT(r.res.body().size(), shot["sizeBytes"].get<std::size_t>());
}

// A count of 2 fails the next two listings whatever their query, then the third succeeds; the
// fault matches on the path without the query.
TEST(MediaTestControl, a_failing_listing_comes_from_the_generic_fault) {
  media_fixture f;
  ASSERT_EQ(f.post("/__test/fault", {{"path", "/api/media-archive/pending"}, {"count", 2}, {"status", 503}})
                .result_int(),
            204);
  EXPECT_EQ(f.get("/api/media-archive/pending?kind=Recording", f.super_token).result_int(), 503);
  EXPECT_EQ(f.get("/api/media-archive/pending?kind=Screenshot", f.super_token).result_int(), 503);
  EXPECT_EQ(f.get("/api/media-archive/pending?kind=Screenshot", f.super_token).result_int(), 200);
}

TEST(MediaTestControl, rejected_receipts_carry_the_text_given) {
  media_fixture f;
  auto shot = f.list_all("Screenshot").front();
  ASSERT_EQ(f.post("/__test/media/reject-receipts", {{"count", 1}, {"text", "Archive storage is read-only."}})
                .result_int(),
            204);
  auto res = f.post("/api/media-archive/receipts",
                    {{"deviceName", "PC"}, {"items", json::array({f.receipt(shot)})}}, f.super_token);
  EXPECT_EQ(service_fixture::body(res)["rejected"], json::array({"Archive storage is read-only."}));
  // The rejected receipt saved nothing, but the call is still counted.
  auto state = service_fixture::body(f.get("/__test/media/state"));
  EXPECT_TRUE(state["saved"].empty());
  EXPECT_EQ(state["receiptCalls"], 1);
}

TEST(MediaTestControl, status_figures_can_be_set_and_return_to_computed) {
  media_fixture f;
  ASSERT_EQ(f.post("/__test/media/status", {{"intakePaused", true},
                                            {"oldestPendingUtc", "2025-03-01T08:00:00Z"},
                                            {"serverFreeBytes", 1024},
                                            {"serverTotalBytes", 4096},
                                            {"lastSavedUtc", nullptr}})
                .result_int(),
            204);
  auto s = service_fixture::body(f.get("/api/media-archive/status", f.super_token));
  EXPECT_EQ(s["intakePaused"], true);
  // The time is answered in a normalized form with milliseconds, not as it was sent.
  EXPECT_EQ(s["oldestPendingUtc"], "2025-03-01T08:00:00.000Z");
  EXPECT_EQ(s["serverFreeBytes"], 1024);
  EXPECT_EQ(s["serverTotalBytes"], 4096);
  EXPECT_TRUE(s["lastSavedUtc"].is_null());
  EXPECT_TRUE(s["lastSavedDevice"].is_null());
  // An empty object drops every override, and the figures are computed again.
  ASSERT_EQ(f.post("/__test/media/status", json::object()).result_int(), 204);
  s = service_fixture::body(f.get("/api/media-archive/status", f.super_token));
  EXPECT_EQ(s["intakePaused"], false);
  EXPECT_EQ(s["serverTotalBytes"], disk_total_bytes);
}

TEST(MediaTestControl, hand_made_items_join_the_pending_list) {
  media_fixture f;
  // `replace` true swaps out the whole pending set; the screenshot gives no size and the recording
  // asks for 400000 bytes.
  auto res =
      f.post("/__test/media/items", {{"replace", true},
                                     {"items", json::array({{{"kind", "Screenshot"},
                                                             {"key", "shots/x/\u00c9cran 1.jpg"},
                                                             {"employeeName", "Zo\u00eb \u0085Control"},
                                                             {"capturedUtc", "2025-03-03T09:05:07Z"},
                                                             {"fileExtension", ""}},
                                                            {{"kind", "Recording"},
                                                             {"key", "rec/2024/Ab-12_cd.EF.34"},
                                                             {"employeeName", "Ann Lee"},
                                                             {"vmName", "PC-7"},
                                                             {"capturedUtc", "2025-03-03T09:05:07Z"},
                                                             {"sizeBytes", 400000}}})}});
  ASSERT_EQ(res.result_int(), 200) << res.body();
  auto shots = f.list_all("Screenshot");
  auto recs = f.list_all("Recording");
  ASSERT_EQ(shots.size(), 1u);
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_EQ(shots[0]["fileExtension"], "");
  EXPECT_EQ(recs[0]["vmName"], "PC-7");
  EXPECT_EQ(recs[0]["sizeBytes"], 400000);
  // The recording's download has exactly the size asked for it.
  EXPECT_EQ(f.get(recs[0]["downloadPath"], f.super_token).body().size(), 400000u);
  // Without `replace` the items are added, so reusing a recording key is a conflict and answers
  // 409.
  auto again =
      f.post("/__test/media/items", {{"items", json::array({{{"kind", "Recording"},
                                                             {"key", "rec/2024/Ab-12_cd.EF.34"},
                                                             {"capturedUtc", "2025-03-03T09:05:07Z"}}})}});
  EXPECT_EQ(again.result_int(), 409);
}

TEST(MediaTestControl, state_lists_pending_and_saved_with_their_hashes) {
  media_fixture f;
  auto shot = f.list_all("Screenshot").front();
  f.post("/api/media-archive/receipts", {{"deviceName", "PC-9"}, {"items", json::array({f.receipt(shot)})}},
         f.super_token);
  // `sha256=true` adds a hash for each item, which must match the bytes a client downloads.
  auto state = service_fixture::body(f.get("/__test/media/state?sha256=true"));
  ASSERT_EQ(state["saved"].size(), 1u);
  EXPECT_EQ(state["saved"][0]["key"], shot["key"]);
  EXPECT_EQ(state["saved"][0]["savedDevice"], "PC-9");
  EXPECT_EQ(state["saved"][0]["sha256"], sha256_hex(f.get(shot["downloadPath"], f.super_token).body()));
  EXPECT_FALSE(state["pending"].empty());
}

TEST(MediaTestControl, reset_brings_back_the_seeded_media_and_clears_faults) {
  media_fixture f;
  auto seeded = f.list_all("Screenshot").size();
  // Shrinks the set and arms five truncated downloads, so the reset has both to undo.
  f.post("/__test/media/set", {{"screenshots", 3}});
  f.post("/__test/media/truncate-downloads", {{"count", 5}});
  ASSERT_EQ(f.list_all("Screenshot").size(), 3u);
  ASSERT_EQ(f.post("/__test/reset", json::object()).result_int(), 204);
  auto shots = f.list_all("Screenshot");
  EXPECT_EQ(shots.size(), seeded);
  // A full-size download after the reset shows that the armed truncations were dropped too.
  EXPECT_EQ(f.get(shots.front()["downloadPath"], f.super_token).body().size(),
            shots.front()["sizeBytes"].get<std::size_t>());
}

struct control_error_case {
  const char* name;
  std::string target;
  std::string body;
};

class ControlErrors : public ::testing::TestWithParam<control_error_case> {};

TEST_P(ControlErrors, answer_400) {
  media_fixture f;
  // No token is sent, so each 400 comes from checking the control body.
  auto res = f.call(http::verb::post, GetParam().target, GetParam().body).res;
  EXPECT_EQ(res.result_int(), 400) << res.body();
  EXPECT_TRUE(service_fixture::body(res)["message"].is_string());
}

// Counts must not be negative, 20001 screenshots is refused, a byte size of 0 is refused, and the
// truncate and reject calls require `count` and `text`.
INSTANTIATE_TEST_SUITE_P(
    Cases, ControlErrors,
    ::testing::Values(
        control_error_case{"set_negative", "/__test/media/set", R"({"screenshots":-1})"},
        control_error_case{"set_too_many", "/__test/media/set", R"({"screenshots":20001})"},
        control_error_case{"set_zero_bytes", "/__test/media/set", R"({"screenshotBytes":0})"},
        control_error_case{"truncate_without_count", "/__test/media/truncate-downloads", "{}"},
        control_error_case{"reject_without_text", "/__test/media/reject-receipts", R"({"count":1})"},
        control_error_case{"status_bad_paused", "/__test/media/status", R"({"intakePaused":"yes"})"},
        control_error_case{"status_bad_time", "/__test/media/status", R"({"oldestPendingUtc":"soon"})"},
        control_error_case{"items_without_key", "/__test/media/items",
                           R"({"items":[{"kind":"Screenshot","capturedUtc":"2025-01-01T00:00:00Z"}]})"}),
    [](const auto& info) { return std::string{info.param.name}; });

TEST(MediaTestControl, is_absent_without_test_control) {
  // Test control is off both in the fixture and in `add_family`, so the /__test/media routes are
  // never registered and the path answers 404.
  service_fixture plain(4, false);
  add_family(plain.ctx, media_routes(start_media(*plain.state, shared_library())), false);
  EXPECT_EQ(plain.call(http::verb::get, "/__test/media/state").res.result_int(), 404);
}
}  // namespace
}  // namespace vt::demo::media
