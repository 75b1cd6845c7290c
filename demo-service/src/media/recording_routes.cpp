// Browsing one workstation's recordings: a page newest first, and deleting one.
#include "media/browse_query.hpp"
#include "media/media_service.hpp"
#include "routes/fleet_support.hpp"
#include "routes/kit/guarded.hpp"

namespace vt::demo::media {
namespace {
// Builds one recording row for the page answer: startedUtc is the capture time as UTC text,
// sizeBytes comes from size_bytes() and kind is the name of the item's trigger.
json recording_json(const media_item& it) {
  return {{"id", it.id},
          {"startedUtc", utc_text(it.captured)},
          {"durationSeconds", it.duration_seconds},
          {"sizeBytes", it.size_bytes()},
          {"kind", trigger_name(it.trigger)}};
}
}  // namespace

route_table recording_routes(const std::shared_ptr<media_service>& media) {
  const route_kit kit{media->shared()};
  return {
      {http::verb::get, "/api/vms/{vmId}/recordings/page",
       kit.guarded(rules::recordings_read, reads::machine,
                   [media](const route_call& c) {
                     // Bad paging input comes back as a finished error response, which the route
                     // returns unchanged.
                     auto page = read_page_request(c.rr);
                     if (!page) return page.error();
                     // Asks the store for this machine's recordings newest first, skipping
                     // page->offset() items and taking at most page_size; page_answer then shapes
                     // each item with recording_json.
                     auto found = media->store().newest(media_kind::recording, c.vm.id, page->offset(),
                                                        page->page_size);
                     return page_answer(found, *page, recording_json);
                   })},
      {http::verb::delete_, "/api/recordings/{id}",
       kit.guarded(rules::recordings_delete,
                   [media](const route_call& c) {
                     const auto id = c.rr.param("id");
                     // Matches by id only among recordings, so a screenshot with the same id stays
                     // untouched; an empty result means nothing matched and the route answers 404.
                     auto removed = media->store().remove_where([&](const media_item& it) {
                       return it.kind == media_kind::recording && it.id == id;
                     });
                     if (removed.empty())
                       return error_response(http::status::not_found, "The recording was not found.",
                                             "not_found");
                     // The path holds no machine id, so the audit takes vm_id from the first
                     // removed item along with its id, start time and size.
                     const auto& gone = removed.front();
                     record_audit(media->shared(), c, "RecordingDeleted", gone.vm_id, "Success",
                                  json{{"recordingId", gone.id},
                                       {"startedUtc", utc_text(gone.captured)},
                                       {"sizeBytes", gone.size_bytes()}}
                                      .dump());
                     return no_content();
                   })},
  };
}
}  // namespace vt::demo::media
