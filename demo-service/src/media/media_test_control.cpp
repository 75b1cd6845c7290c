// Test control of the media archive (only with --test-control): replace the pending
// set, add hand-made items, break downloads and receipts, set the status figures,
// and read what is pending and what was receipted.
#include "auth/crypto.hpp"
#include "media/media_seed.hpp"
#include "media/media_service.hpp"
#include "routes/kit/guarded.hpp"
#include "routes/kit/json_body.hpp"
#include "routes/kit/whole_number.hpp"
#include "state/seeded_random.hpp"

#include <algorithm>

namespace vt::demo::media {
namespace {
// Builds the JSON shape the test-control routes report for one item; the save time and device
// appear only once the item has a save time, and the SHA-256 only when asked and the item has
// bytes.
json item_state(const media_item& it, bool with_hash) {
  json j{{"id", it.id},
         {"kind", kind_name(it.kind)},
         {"key", it.key},
         {"sizeBytes", it.size_bytes()},
         {"virtualMachineId", it.vm_id},
         {"employeeName", it.employee_name},
         {"vmName", it.vm_name},
         {"capturedUtc", utc_text(it.captured)},
         {"downloadPath", download_path(it)}};
  if (it.saved_utc) {
    j["savedUtc"] = utc_text(*it.saved_utc);
    j["savedDevice"] = it.saved_device;
  }
  if (with_hash && it.blob.base) j["sha256"] = sha256_hex(it.blob.bytes());
  return j;
}

// Upper bounds for a requested item size, used both for bulk sizes and for hand-made items.
constexpr std::uint64_t max_screenshot_bytes = 64ull * 1024 * 1024;
constexpr std::uint64_t max_recording_bytes = 1024ull * 1024 * 1024;
}  // namespace

route_table media_test_control(const std::shared_ptr<media_service>& media) {
  const route_kit kit{media->shared()};
  return {
      {http::verb::post, "/__test/media/set",
       kit.open(reads::body,
                [media](const route_call& c) {
                  const auto& b = c.body;
                  // Starts from the bulk_request defaults, so a size or machine count left out of
                  // the body keeps its default while counts left out become zero.
                  bulk_request req;
                  constexpr std::string_view counts =
                      "\"screenshots\" (0 to 20000) and \"recordings\" (0 to 1000) must be whole numbers.";
                  constexpr std::string_view sizes =
                      "\"screenshotBytes\" (up to 64 MiB) and \"recordingBytes\" (up to 1 GiB) "
                      "must be whole numbers from 1.";
                  auto shots = member_whole(b, "screenshots", {0, 20000}, counts);
                  auto recs = member_whole(b, "recordings", {0, 1000}, counts);
                  auto shot_bytes = member_whole(b, "screenshotBytes", {1, max_screenshot_bytes}, sizes);
                  auto rec_bytes = member_whole(b, "recordingBytes", {1, max_recording_bytes}, sizes);
                  auto machines =
                      member_whole(b, "machines", {1, 5000}, "\"machines\" must be a whole number from 1.");
                  // Each read is an expected of an optional value; the first failed read answers
                  // with its own error response.
                  for (const auto* read : {&shots, &recs, &shot_bytes, &rec_bytes, &machines})
                    if (!*read) return read->error();
                  req.screenshots = shots->value_or(0);
                  req.recordings = recs->value_or(0);
                  req.screenshot_bytes = shot_bytes->value_or(req.screenshot_bytes);
                  req.recording_bytes = rec_bytes->value_or(req.recording_bytes);
                  req.machines = machines->value_or(req.machines);
                  auto& store = media->store();  // the seed is replaced, not laid over this set later
                  auto items = bulk_media(media->shared().fleet.snapshot(), req, media->shared().config.seed,
                                          c.rr.now, media->library());
                  // The byte total is summed before the items are moved into the store.
                  std::uint64_t total = 0;
                  for (const auto& it : items) total += it.size_bytes();
                  auto status = store.status();
                  // The previous last-save time and device are carried over, because replace()
                  // would otherwise clear them; overrides and armed faults are cleared by it.
                  store.replace(std::move(items), status.last_saved, status.last_saved_device);
                  auto after = store.status();
                  // The counts come from the store's status after the replace, so they count what
                  // the store reports as pending rather than what was asked.
                  return json_response(http::status::ok, {{"screenshots", after.pending_screenshot_files},
                                                          {"recordings", after.pending_recordings},
                                                          {"totalBytes", total}});
                })},
      {http::verb::post, "/__test/media/items",
       kit.open(
           reads::body,
           [media](const route_call& c) {
             const auto& b = c.body;
             auto list = b.find("items");
             // The body must carry an "items" list; an empty list is allowed.
             if (list == b.end() || !list->is_array() || list->size() > 5000)
               return bad_request("\"items\" must be a list of at most 5000 items.");
             bool replace = false;
             if (auto r = b.find("replace"); r != b.end()) {
               if (!r->is_boolean()) return bad_request("\"replace\" must be true or false.");
               replace = r->get<bool>();
             }
             auto fleet = media->shared().fleet.snapshot();
             // The seed is mixed with the request time, so two calls with the same body draw
             // different generated ids.
             seeded_random rnd{media->shared().config.seed ^
                               static_cast<std::uint64_t>(c.rr.now.time_since_epoch().count())};
             std::vector<media_item> items;
             for (std::size_t i = 0; i < list->size(); ++i) {
               const auto& e = (*list)[i];
               auto where = "Item " + std::to_string(i + 1) + ": ";
               if (!e.is_object()) return bad_request(where + "each item must be an object.");
               auto kind_text = text_member(e, "kind");
               // A plain value and a flag: GCC 12 at -O2 takes an optional enum for uninitialised.
               media_kind kind{};
               bool has_kind = false;
               if (kind_text) {
                 if (auto parsed = parse_kind(*kind_text)) {
                   kind = *parsed;
                   has_kind = true;
                 }
               }
               auto key = text_member(e, "key");
               auto captured_text = text_member(e, "capturedUtc");
               auto captured = captured_text ? parse_utc_text(*captured_text) : std::nullopt;
               // A kind outside the two accepted names, a missing or empty key, or an unreadable
               // capture time all give the same message.
               if (!has_kind || !key || key->empty() || !captured)
                 return bad_request(
                     where + "\"kind\" (Recording or Screenshot), \"key\" and \"capturedUtc\" are required.");
               media_item it;
               it.kind = kind;
               it.key = *key;
               it.captured = *captured;
               // The generated id is drawn for every item, even when the body gives one, so the
               // random sequence advances the same way either way.
               it.id = text_member(e, "id").value_or(rnd.uuid());
               if (it.id.empty() || it.id.find('/') != std::string::npos)
                 return bad_request(where + "\"id\" must be a non-empty text without \"/\".");
               // By default the item belongs to the first machine of the fleet.
               const vm_record* vm = fleet.empty() ? nullptr : &fleet.front();
               // A given machine id is kept even when no fleet machine has it; the machine's name
               // and employee are then empty unless the body gives them.
               if (auto vm_id = text_member(e, "virtualMachineId")) {
                 auto f = std::find_if(fleet.begin(), fleet.end(),
                                       [&](const vm_record& v) { return v.id == *vm_id; });
                 vm = f == fleet.end() ? nullptr : &*f;
                 it.vm_id = *vm_id;
               } else if (vm) {
                 it.vm_id = vm->id;
               }
               it.vm_name = text_member(e, "vmName").value_or(vm ? vm->name : "");
               it.employee_name = text_member(e, "employeeName").value_or(vm ? vm->employee_name : "");
               it.file_extension =
                   text_member(e, "fileExtension").value_or(kind == media_kind::recording ? "mp4" : "jpg");
               auto size = member_whole(
                   e, "sizeBytes",
                   {1, kind == media_kind::recording ? max_recording_bytes : max_screenshot_bytes},
                   where + "\"sizeBytes\" must be a whole number from 1.");
               // The size is read before the machine-id check, so a bad size is reported first.
               if (!size) return size.error();
               // Without a fleet there is no default machine, so the id must then come from the
               // body.
               if (it.vm_id.empty())
                 return bad_request(where + "\"virtualMachineId\" is required when the fleet is empty.");
               // Screenshots are drawn from a scene for their machine and capture time; without
               // "sizeBytes" the picture is used at its natural size, otherwise it is made up to
               // the asked size.
               if (kind == media_kind::screenshot) {
                 auto picture = media->library().screenshot(scene_for(it.vm_id, it.vm_name, it.captured));
                 it.blob =
                     *size ? make_blob(picture, container::jpeg, "VarnelTeam screenshot " + it.key, **size)
                           : plain_blob(picture, container::jpeg);
               } else {
                 // Recordings all take the first built-in clip, its duration, and the asked size,
                 // with 0 passed when none is given.
                 const auto& clips = media->library().clips();
                 if (clips.empty())
                   return error_response(http::status::internal_server_error, "No recordings were built in.");
                 it.duration_seconds = clips.front().duration_seconds;
                 it.blob = make_blob(clips.front().bytes, container::mp4, "VarnelTeam recording " + it.key,
                                     size->value_or(0));
               }
               items.push_back(std::move(it));
             }
             auto& store = media->store();
             // With "replace" the store is emptied first, keeping only the last-save time and
             // device; add() then checks the new items only against each other.
             if (replace) {
               auto status = store.status();
               store.replace({}, status.last_saved, status.last_saved_device);
             }
             // A duplicate id or (kind, key) answers 409 and adds none of the batch.
             if (auto added = store.add(std::move(items)); !added)
               return error_response(http::status::conflict, added.error(), "conflict");
             json out = json::array();
             // The answer lists every pending item in the store, not only the ones just added.
             for (const auto& it : store.items())
               if (it.pending()) out.push_back(item_state(it, false));
             return json_response(http::status::ok, {{"pending", out}});
           })},
      {http::verb::post, "/__test/media/truncate-downloads",
       kit.open(reads::body,
                [media](const route_call& c) {
                  constexpr std::string_view wrong =
                      "\"count\" must be a whole number from 0 and \"keepBytes\", when given, from 0.";
                  auto n = required_whole(c.body, "count", {0, 100000}, wrong);
                  if (!n) return n.error();
                  // Without "keepBytes" the truncation keeps its default share; a count of 0 turns
                  // truncation off.
                  auto keep = member_whole(c.body, "keepBytes", {}, wrong);
                  if (!keep) return keep.error();
                  media->store().truncate_downloads(static_cast<int>(*n), *keep);
                  return no_content();
                })},
      {http::verb::post, "/__test/media/reject-receipts",
       kit.open(reads::body,
                [media](const route_call& c) {
                  constexpr std::string_view wrong =
                      "\"count\" must be a whole number from 0 and \"text\" a non-empty text.";
                  auto n = required_whole(c.body, "count", {0, 100000}, wrong);
                  if (!n) return n.error();
                  auto text = text_member(c.body, "text");
                  // The text must be non-empty so rejected entries always carry a reason.
                  if (!text || text->empty()) return bad_request(wrong);
                  media->store().reject_receipts(static_cast<int>(*n), *text);
                  return no_content();
                })},
      {http::verb::post, "/__test/media/status",
       kit.open(reads::body,
                [media](const route_call& c) {
                  const auto& b = c.body;
                  status_overrides o;
                  if (auto p = b.find("intakePaused"); p != b.end()) {
                    if (!p->is_boolean()) return bad_request("\"intakePaused\" must be true or false.");
                    o.intake_paused = p->get<bool>();
                  }
                  if (auto p = b.find("oldestPendingUtc"); p != b.end()) {
                    if (p->is_null()) {
                      // A null in the body sets the override to a present-but-empty value, shown
                      // as no oldest pending, which differs from leaving the member out.
                      o.oldest_pending = std::optional<sys_time>{};
                    } else {
                      auto t = p->is_string() ? parse_utc_text(p->get<std::string>()) : std::nullopt;
                      if (!t)
                        return bad_request("\"oldestPendingUtc\" must be an ISO 8601 UTC time or null.");
                      o.oldest_pending = t;
                    }
                  }
                  constexpr std::string_view disk =
                      "\"serverFreeBytes\" and \"serverTotalBytes\" must be whole numbers from 0.";
                  auto free = member_whole(b, "serverFreeBytes", {}, disk);
                  if (!free) return free.error();
                  auto total = member_whole(b, "serverTotalBytes", {}, disk);
                  if (!total) return total.error();
                  // An absent free or total figure stores an empty override, so sending the status
                  // body again without them restores the computed figures.
                  o.server_free_bytes = *free;
                  o.server_total_bytes = *total;
                  auto& store = media->store();
                  if (auto p = b.find("lastSavedUtc"); p != b.end()) {
                    std::optional<sys_time> when;
                    if (!p->is_null()) {
                      when = p->is_string() ? parse_utc_text(p->get<std::string>()) : std::nullopt;
                      if (!when) return bad_request("\"lastSavedUtc\" must be an ISO 8601 UTC time or null.");
                    }
                    auto device = text_member(b, "lastSavedDevice").value_or("");
                    // Clearing the last-save time also clears the device, whatever device the body
                    // gives.
                    store.set_last_saved(when, when ? device : "");
                  }
                  // Overrides are replaced as a whole: members left out of this body stop
                  // overriding.
                  store.set_overrides(o);
                  return no_content();
                })},
      {http::verb::get, "/__test/media/state",
       kit.open(reads::nothing,
                [media](const route_call& c) {
                  // The hashes are added only when the query value is exactly "true".
                  bool hash = c.rr.query_value("sha256").value_or("") == "true";
                  json pending = json::array(), saved = json::array();
                  std::size_t saved_before = 0;
                  auto& store = media->store();
                  // Items fall into three groups: still pending, saved through a receipt, and
                  // saved without one.
                  for (const auto& it : store.items()) {
                    if (it.pending())
                      pending.push_back(item_state(it, hash));
                    else if (it.receipted)
                      saved.push_back(item_state(it, hash));
                    else
                      ++saved_before;  // the seeded history: saved by another computer earlier
                  }
                  return json_response(http::status::ok, {{"pending", pending},
                                                          {"saved", saved},
                                                          {"savedBefore", saved_before},
                                                          {"receiptCalls", store.receipts_posted()}});
                })},
  };
}
}  // namespace vt::demo::media
