#include "media/media_service.hpp"

#include "auth/crypto.hpp"
#include "http/character_count.hpp"
#include "media/media_seed.hpp"
#include "routes/route_support.hpp"
#include "server/server_context.hpp"

#include <algorithm>
#include <charconv>

namespace vt::demo::media {
namespace {

response bad(std::string_view message) { return error_response(http::status::bad_request, message, "invalid_request"); }

// A whole number from `lo` to `hi`, or nullopt.
std::optional<std::uint64_t> whole(const json& v, std::uint64_t lo, std::uint64_t hi) {
  if (!v.is_number_integer())
    return std::nullopt;
  if (v.is_number_unsigned()) {
    auto n = v.get<std::uint64_t>();
    return n >= lo && n <= hi ? std::optional{n} : std::nullopt;
  }
  auto n = v.get<std::int64_t>();
  if (n < 0 || static_cast<std::uint64_t>(n) < lo || static_cast<std::uint64_t>(n) > hi)
    return std::nullopt;
  return static_cast<std::uint64_t>(n);
}

std::optional<std::size_t> query_number(const std::string& text, std::size_t lo, std::size_t hi) {
  std::size_t n = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (ec != std::errc{} || end != text.data() + text.size() || n < lo || n > hi)
    return std::nullopt;
  return n;
}

std::string trim(std::string s) {
  auto not_space = [](unsigned char c) { return !std::isspace(c); };
  s.erase(s.begin(), std::find_if(s.begin(), s.end(), not_space));
  s.erase(std::find_if(s.rbegin(), s.rend(), not_space).base(), s.end());
  return s;
}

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

// Recordings sit behind the Recordings tab; screenshots are open to every administrator.
access_rule read_rule(media_kind kind) {
  access_rule r;
  if (kind == media_kind::recording)
    r.tab = "Recordings";
  return r;
}

bool holds(const std::vector<std::string>& caps, std::string_view cap) {
  return std::find(caps.begin(), caps.end(), cap) != caps.end();
}
} // namespace

media_service::media_service(service_state& state, std::shared_ptr<media_library> library)
    : m_state(state), m_library(library ? std::move(library) : std::make_shared<media_library>()) {}

media_store& media_service::store() {
  std::lock_guard lock{m_seed_mutex};
  if (!m_seeded) {
    auto set = seeded_media(m_state.fleet.snapshot(), m_state.config.seed, std::chrono::system_clock::now(), *m_library);
    m_store.replace(std::move(set.items), set.last_saved, std::move(set.last_saved_device));
    m_seeded = true;
  }
  return m_store;
}

void media_service::seed_in_background() {
  m_seeder = std::jthread([this] { store(); });
}

void media_service::reset() {
  std::lock_guard lock{m_seed_mutex};
  m_seeded = false;
}

route_table media_service::routes() {
  auto download = [this](media_kind kind) {
    return [this, kind](const route_request& rr) {
      auto who = authorize_admin(m_state, rr, read_rule(kind));
      if (!who)
        return who.error();
      auto item = store().find(kind, rr.param("id"));
      if (!item)
        return error_response(http::status::not_found,
                              kind == media_kind::recording ? "The recording was not found."
                                                            : "The screenshot was not found.",
                              "not_found");
      response res{http::status::ok, 11};
      res.set(http::field::content_type, kind == media_kind::recording ? "video/mp4" : "image/jpeg");
      res.set(http::field::cache_control, "private, no-store");
      res.body() = item->blob.bytes();
      if (auto cut = m_store.take_truncation()) {
        // Test control: an answer that ends early but is complete as HTTP, so only
        // the length check can tell.
        auto keep = cut->value_or(res.body().size() / 2);
        res.body().resize(std::min<std::size_t>(keep, res.body().size()));
      }
      res.prepare_payload();
      return res;
    };
  };

  return {
      {http::verb::get, "/api/media-archive/pending",
       [this](const route_request& rr) {
         auto kind_text = rr.query_value("kind");
         auto kind = kind_text ? parse_kind(*kind_text) : std::nullopt;
         if (!kind)
           return bad("\"kind\" must be Recording or Screenshot.");
         auto who = authorize_admin(m_state, rr, read_rule(*kind));
         if (!who)
           return who.error();
         std::size_t limit = 100;
         if (auto l = rr.query_value("limit")) {
           auto n = query_number(*l, 1, 500);
           if (!n)
             return bad("\"limit\" must be a whole number from 1 to 500.");
           limit = *n;
         }
         auto page = store().pending(*kind, limit, rr.query_value("cursor"));
         if (!page)
           return bad(page.error());
         json items = json::array();
         for (const auto& it : page->items)
           items.push_back(pending_json(it));
         json body{{"items", std::move(items)}};
         body["nextCursor"] = page->next_cursor.empty() ? json(nullptr) : json(page->next_cursor);
         return json_response(http::status::ok, body);
       }},
      {http::verb::get, "/api/media-archive/status",
       [this](const route_request& rr) {
         auto who = authorize_admin(m_state, rr);
         if (!who)
           return who.error();
         return json_response(http::status::ok, status_json(store().status()));
       }},
      {http::verb::post, "/api/media-archive/receipts",
       [this](const route_request& rr) {
         auto who = authorize_admin(m_state, rr);
         if (!who)
           return who.error();
         auto body = parse_json_object(rr.req);
         if (body.error)
           return *body.error;
         const auto& b = *body.value;
         auto device = text_member(b, "deviceName");
         const auto device_length = device ? count_characters(*device) : std::nullopt;
         if (device && !device_length)
           return bad("\"deviceName\" is not valid UTF-8 text.");
         if (!device || trim(*device).empty() || *device_length > 255)
           return bad("\"deviceName\" must be a text of 1 to 255 characters.");
         auto list = b.find("items");
         if (list == b.end() || !list->is_array())
           return bad("\"items\" must be a list.");
         if (list->size() > 1000)
           return bad("Send at most 1000 receipts at once.");
         std::vector<receipt_entry> entries;
         for (std::size_t i = 0; i < list->size(); ++i) {
           const auto& e = (*list)[i];
           auto where = "Receipt " + std::to_string(i + 1) + ": ";
           if (!e.is_object())
             return bad(where + "each receipt must be an object.");
           auto kind_text = text_member(e, "kind");
           auto kind = kind_text ? parse_kind(*kind_text) : std::nullopt;
           if (!kind)
             return bad(where + "\"kind\" must be Recording or Screenshot.");
           auto key = text_member(e, "key");
           if (!key || key->empty())
             return bad(where + "\"key\" must be a non-empty text.");
           auto size = e.find("sizeBytes");
           auto n = size == e.end() ? std::nullopt : whole(*size, 0, UINT64_MAX);
           if (!n)
             return bad(where + "\"sizeBytes\" must be a whole number from 0.");
           entries.push_back({*kind, *key, *n});
         }
         // Without access to recordings, receipts for them are refused one by one.
         bool recordings_allowed = !check_access(who->claims.role, who->tabs, read_rule(media_kind::recording));
         std::vector<receipt_entry> allowed;
         std::vector<std::string> refused;
         for (auto& e : entries) {
           if (e.kind == media_kind::recording && !recordings_allowed)
             refused.push_back("You do not have access to recordings (\"" + e.key + "\").");
           else
             allowed.push_back(std::move(e));
         }
         auto result = store().receive(trim(*device), allowed, rr.now);
         refused.insert(refused.end(), result.rejected.begin(), result.rejected.end());
         return json_response(http::status::ok, {{"accepted", result.accepted}, {"rejected", refused}});
       }},
      {http::verb::post, "/api/vms/{vmId}/media/clear",
       [this](const route_request& rr) {
         auto who = authorize_admin(m_state, rr, access_rule{role_set::managers, std::nullopt, true});
         if (!who)
           return who.error();
         auto caps = m_state.accounts.capabilities(who->claims.sub).value_or(std::vector<std::string>{});
         bool recordings = holds(caps, "DeleteRecordings");
         bool screenshots = holds(caps, "DeleteScreenshots");
         if (!recordings && !screenshots)
           return error_response(http::status::forbidden,
                                 "You do not have permission to delete recordings or screenshots.", "forbidden");
         auto body = parse_json_object(rr.req);
         if (body.error)
           return *body.error;
         auto as_of_text = text_member(*body.value, "asOfUtc");
         auto as_of = as_of_text ? parse_utc_text(*as_of_text) : std::nullopt;
         if (!as_of)
           return bad("\"asOfUtc\" must be an ISO 8601 UTC time.");
         // Nothing captured after this call can be covered by a cut-off from the future.
         as_of = std::min(*as_of, rr.now);
         const auto vm_id = rr.param("vmId");
         auto& media = store();
         if (!m_state.fleet.get(vm_id)) {
           auto held = media.items();
           if (std::none_of(held.begin(), held.end(), [&](const media_item& m) { return m.vm_id == vm_id; }))
             return error_response(http::status::not_found, "Workstation not found.", "not_found");
         }
         auto r = media.clear(vm_id, *as_of, recordings, screenshots);
         return json_response(http::status::ok, {{"recordingsCleared", r.recordings_cleared},
                                                 {"screenshotsCleared", r.screenshots_cleared},
                                                 {"recordingBytes", r.recording_bytes},
                                                 {"screenshotBytes", r.screenshot_bytes},
                                                 {"recordingsNotSaved", r.recordings_not_saved},
                                                 {"screenshotFilesNotSaved", r.screenshot_files_not_saved}});
       }},
      {http::verb::get, "/api/recordings/{id}/content", download(media_kind::recording)},
      {http::verb::get, "/api/activity/screenshots/{id}", download(media_kind::screenshot)},
  };
}

std::shared_ptr<media_service> register_media(server_context& ctx, service_state& state, bool test_control,
                                              std::shared_ptr<media_library> library) {
  auto service = std::make_shared<media_service>(state, std::move(library));
  // The route tables own the service: its handlers hold it alive as long as the router.
  auto owned = [&service](route_table table) {
    for (auto& r : table)
      r.handler = [service, h = std::move(r.handler)](const route_request& rr) { return h(rr); };
    return table;
  };
  ctx.routes.add(owned(service->routes()));
  if (test_control)
    ctx.routes.add(owned(service->test_control_routes()));
  service->seed_in_background();
  state.reset_hooks.push_back([weak = std::weak_ptr<media_service>(service)] {
    if (auto s = weak.lock())
      s->reset();
  });
  return service;
}
} // namespace vt::demo::media
