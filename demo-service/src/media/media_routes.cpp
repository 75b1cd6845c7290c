/*
 * Builds the media route family: the archive's pending list, status and receipts, per-machine
 * clearing and the two downloads, then the browsing routes. Test-control routes are returned apart
 * from these. Each handler is wrapped by the kit's guard for its access rule. It turns bad input
 * into a 400 before it touches the store, then reads or changes media_service's store and answers
 * in JSON. Downloads serve blob.bytes(), which builds the padded file on each request.
 */
#include "media/media_service.hpp"

#include "auth/crypto.hpp"
#include "http/character_count.hpp"
#include "http/trimmed.hpp"
#include "media/media_seed.hpp"
#include "routes/kit/guarded.hpp"
#include "routes/kit/json_body.hpp"
#include "routes/kit/whole_number.hpp"

#include <algorithm>
#include <iterator>

namespace vt::demo::media {
namespace {

// Absent times and an empty device name become JSON null rather than empty text.
json status_json(const archive_status& s) {
  return {{"pendingRecordings", s.pending_recordings},
          {"pendingRecordingBytes", s.pending_recording_bytes},
          {"pendingScreenshotFiles", s.pending_screenshot_files},
          {"pendingScreenshotBytes", s.pending_screenshot_bytes},
          {"oldestPendingUtc", s.oldest_pending ? json(utc_text(*s.oldest_pending)) : json(nullptr)},
          {"intakePaused", s.intake_paused},
          {"serverFreeBytes", s.server_free_bytes},
          {"serverTotalBytes", s.server_total_bytes},
          {"lastSavedUtc", s.last_saved ? json(utc_text(*s.last_saved)) : json(nullptr)},
          {"lastSavedDevice", s.last_saved_device.empty() ? json(nullptr) : json(s.last_saved_device)}};
}

// One entry of a receipt call; `where` names it in the answer.
std::expected<receipt_entry, response> read_receipt(const json& e, const std::string& where) {
  // `where` is a prefix such as "Receipt 3: ", so every message names the failing entry.
  if (!e.is_object()) return std::unexpected(bad_request(where + "each receipt must be an object."));
  auto kind_text = text_member(e, "kind");
  auto kind = kind_text ? parse_kind(*kind_text) : std::nullopt;
  if (!kind) return std::unexpected(bad_request(where + "\"kind\" must be Recording or Screenshot."));
  auto key = text_member(e, "key");
  if (!key || key->empty()) return std::unexpected(bad_request(where + "\"key\" must be a non-empty text."));
  auto size = required_whole(e, "sizeBytes", {}, where + "\"sizeBytes\" must be a whole number from 0.");
  if (!size) return std::unexpected(std::move(size.error()));
  return receipt_entry{*kind, *key, *size};
}

// Listing and downloads choose their read rule by kind through here. Receipts check
// recordings_read directly.
const access_rule& read_rule(media_kind kind) {
  return kind == media_kind::recording ? rules::recordings_read : rules::screenshots_read;
}
}  // namespace

route_family media_routes(const std::shared_ptr<media_service>& media) {
  const route_kit kit{media->shared()};
  // download is only called while the table below is built, within this function, so the captured
  // reference to kit is still in scope.
  auto download = [&kit, media](media_kind kind) {
    return kit.guarded(read_rule(kind), [media, kind](const route_call& c) {
      auto& store = media->store();
      auto item = store.find(kind, c.rr.param("id"));
      // A screenshot whose image was removed still exists in the store, but it answers 404 just
      // like an unknown id.
      if (!item || item->image_gone)
        return error_response(http::status::not_found,
                              kind == media_kind::recording ? "The recording was not found."
                                                            : "The screenshot was not found.",
                              "not_found");
      // 11 is HTTP/1.1.
      response res{http::status::ok, 11};
      res.set(http::field::content_type, kind == media_kind::recording ? "video/mp4" : "image/jpeg");
      res.set(http::field::cache_control, "private, no-store");
      // The body is built at this moment, so its length equals size_bytes(), the sizeBytes the
      // pending list reported.
      res.body() = item->blob.bytes();
      // When the store returns a truncation, an empty inner value means half: a 1000000-byte file
      // is sent as 500000 bytes.
      if (auto cut = store.take_truncation()) {
        // Test control: an answer that ends early but is complete as HTTP, so only
        // the length check can tell.
        auto keep = cut->value_or(res.body().size() / 2);
        // The cut never lengthens the body; a requested length past the end keeps the whole file.
        res.body().resize(std::min<std::size_t>(keep, res.body().size()));
      }
      // prepare_payload sets Content-Length from the shortened body, so the answer is well formed
      // and only a size comparison reveals the cut.
      res.prepare_payload();
      return res;
    });
  };

  auto browsing_screenshots = screenshot_routes(media);
  auto browsing_recordings = recording_routes(media);
  route_table routes{
      {http::verb::get, "/api/media-archive/pending",
       kit.guarded(rules::signed_in,
                   [media](const route_call& c) {
                     // The kind is read before access is checked because the rule depends on it. A
                     // missing or unknown kind gives a 400, not a 403.
                     auto kind_text = c.rr.query_value("kind");
                     auto kind = kind_text ? parse_kind(*kind_text) : std::nullopt;
                     if (!kind) return bad_request("\"kind\" must be Recording or Screenshot.");
                     if (auto refused = refusal(c.who, read_rule(*kind))) return std::move(*refused);
                     // limit is optional: when absent it is 100, when present it must be 1 to 500.
                     auto limit = query_whole(c.rr, "limit", {1, 500},
                                              "\"limit\" must be a whole number from 1 to 500.");
                     if (!limit) return limit.error();
                     auto page =
                         media->store().pending(*kind, limit->value_or(100), c.rr.query_value("cursor"));
                     // A cursor the store cannot use comes back as error text and becomes a 400.
                     if (!page) return bad_request(page.error());
                     json items = json::array();
                     for (const auto& it : page->items) items.push_back(pending_json(it));
                     json body{{"items", std::move(items)}};
                     // An empty next cursor marks the last page and is sent as null.
                     body["nextCursor"] = page->next_cursor.empty() ? json(nullptr) : json(page->next_cursor);
                     return json_response(http::status::ok, body);
                   })},
      {http::verb::get, "/api/media-archive/status",
       kit.guarded(rules::signed_in,
                   [media](const route_call&) {
                     return json_response(http::status::ok, status_json(media->store().status()));
                   })},
      {http::verb::post, "/api/media-archive/receipts",
       kit.guarded(rules::signed_in, reads::body,
                   [media](const route_call& c) {
                     const auto& b = c.body;
                     auto device = text_member(b, "deviceName");
                     // device_length is empty only when deviceName is present but not valid UTF-8.
                     // The limit counts characters, not bytes, so 255 Cyrillic letters pass though
                     // they take 510 bytes.
                     const auto device_length = device ? count_characters(*device) : std::nullopt;
                     if (device && !device_length)
                       return bad_request("\"deviceName\" is not valid UTF-8 text.");
                     // A name of only spaces is rejected; the length is checked before trimming,
                     // and the trimmed name is what the store receives.
                     if (!device || trim_spaces(*device).empty() || *device_length > 255)
                       return bad_request("\"deviceName\" must be a text of 1 to 255 characters.");
                     auto list = b.find("items");
                     if (list == b.end() || !list->is_array())
                       return bad_request("\"items\" must be a list.");
                     // Every entry is validated before any is stored, so one malformed entry
                     // rejects the whole call and no receipt is applied.
                     if (list->size() > 1000) return bad_request("Send at most 1000 receipts at once.");
                     std::vector<receipt_entry> entries;
                     for (std::size_t i = 0; i < list->size(); ++i) {
                       auto entry = read_receipt((*list)[i], "Receipt " + std::to_string(i + 1) + ": ");
                       if (!entry) return entry.error();
                       entries.push_back(std::move(*entry));
                     }
                     // Without access to recordings, receipts for them are refused one by one.
                     bool recordings_allowed = !refusal(c.who, rules::recordings_read);
                     std::vector<receipt_entry> allowed;
                     std::vector<std::string> refused;
                     // Screenshot entries still go through in the same call, and each refused
                     // recording is named by its key.
                     for (auto& e : entries) {
                       if (e.kind == media_kind::recording && !recordings_allowed)
                         refused.push_back("You do not have access to recordings (\"" + e.key + "\").");
                       else
                         allowed.push_back(std::move(e));
                     }
                     // The store receives the trimmed device name, the allowed entries and the
                     // request's time.
                     auto result = media->store().receive(trim_spaces(*device), allowed, c.rr.now);
                     // Access refusals come first in rejected, followed by the store's own
                     // rejections. accepted is taken from the store's result alone.
                     refused.insert(refused.end(), result.rejected.begin(), result.rejected.end());
                     return json_response(http::status::ok,
                                          {{"accepted", result.accepted}, {"rejected", refused}});
                   })},
      {http::verb::post, "/api/vms/{vmId}/media/clear",
       kit.guarded(rules::media_delete, reads::body,
                   [media](const route_call& c) {
                     // Only the kinds the caller may delete are touched.
                     bool recordings = c.who.holds("DeleteRecordings");
                     bool screenshots = c.who.holds("DeleteScreenshots");
                     auto as_of_text = text_member(c.body, "asOfUtc");
                     auto as_of = as_of_text ? parse_utc_text(*as_of_text) : std::nullopt;
                     // A time with no zone fails here, because parse_utc_text requires "Z" or an
                     // offset; offsets are accepted and converted to UTC.
                     if (!as_of) return bad_request("\"asOfUtc\" must be an ISO 8601 UTC time.");
                     // Nothing captured after this call can be covered by a cut-off from the future.
                     as_of = std::min(*as_of, c.rr.now);
                     // The id comes from the path; the fleet is checked first, and the stored
                     // items only when the fleet has no such machine.
                     const auto vm_id = c.rr.param("vmId");
                     auto& store = media->store();
                     // A machine that left the fleet may still hold media added by hand.
                     if (!media->shared().fleet.get(vm_id)) {
                       auto held = store.items();
                       // This scans every stored item for one carrying the vm id; finding none
                       // gives the 404.
                       if (std::none_of(held.begin(), held.end(),
                                        [&](const media_item& m) { return m.vm_id == vm_id; }))
                         return error_response(http::status::not_found, "Workstation not found.",
                                               "not_found");
                     }
                     // clear receives the two permissions as flags. The answer reports counts and
                     // bytes per kind, plus the not-saved counts the store returns.
                     auto r = store.clear(vm_id, *as_of, recordings, screenshots);
                     return json_response(http::status::ok,
                                          {{"recordingsCleared", r.recordings_cleared},
                                           {"screenshotsCleared", r.screenshots_cleared},
                                           {"recordingBytes", r.recording_bytes},
                                           {"screenshotBytes", r.screenshot_bytes},
                                           {"recordingsNotSaved", r.recordings_not_saved},
                                           {"screenshotFilesNotSaved", r.screenshot_files_not_saved}});
                   })},
      {http::verb::get, "/api/recordings/{id}/content", download(media_kind::recording)},
      {http::verb::get, "/api/activity/screenshots/{id}", download(media_kind::screenshot)},
  };
  // Browsing routes are moved onto the end of the table after the archive and download routes.
  for (auto* more : {&browsing_screenshots, &browsing_recordings})
    routes.insert(routes.end(), std::make_move_iterator(more->begin()), std::make_move_iterator(more->end()));
  // Both sets of test-control routes are merged into the family's second part, separate from the
  // public routes.
  auto control = media_test_control(media);
  auto bulk = screenshot_test_control(media);
  control.insert(control.end(), std::make_move_iterator(bulk.begin()), std::make_move_iterator(bulk.end()));
  return {std::move(routes), std::move(control)};
}
}  // namespace vt::demo::media
