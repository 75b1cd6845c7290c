// Browsing one workstation's screenshots: a page newest first (optionally within a
// capture range), the day counts in the caller's calendar, and deleting one.
#include "media/browse_query.hpp"
#include "media/capture_days.hpp"
#include "media/media_service.hpp"
#include "routes/fleet_support.hpp"
#include "routes/kit/guarded.hpp"

namespace vt::demo::media {
namespace {

// Empty text is sent as JSON null, so clients never see an empty string for a missing task label,
// application, title or address.
json text_or_null(const std::string& text) { return text.empty() ? json(nullptr) : json(text); }

// Categorised now, by the rules in force: a rule change re-colours the past too.
json screenshot_json(const media_item& it, const category_rule_book& rules) {
  // A record whose image is gone still lists with its activity, but its screenshotRef is null; the
  // category is computed at answer time from the rule book's current rules.
  const auto& a = it.activity;
  return {{"id", it.id},
          {"screenshotRef", it.image_gone ? json(nullptr) : json(it.id)},
          {"capturedUtc", utc_text(it.captured)},
          {"category", rules.categorise({a.application, a.window_title, a.url})},
          {"taskLabel", text_or_null(a.task_label)},
          {"applicationName", text_or_null(a.application)},
          {"windowTitle", text_or_null(a.window_title)},
          {"url", text_or_null(a.url)}};
}
}  // namespace

// Every route is guarded by a screenshot rule and reads the machine from the path, so handlers act
// on c.vm only after it has been resolved.
route_table screenshot_routes(const std::shared_ptr<media_service>& media) {
  const route_kit kit{media->shared()};
  return {
      {http::verb::get, "/api/vms/{vmId}/screenshots/page",
       kit.guarded(rules::screenshots_read, reads::machine,
                   [media](const route_call& c) {
                     // A bad page or capture range returns its own error before the store is
                     // queried.
                     auto page = read_page_request(c.rr);
                     if (!page) return page.error();
                     auto range = read_capture_range(c.rr);
                     if (!range) return range.error();
                     // The store returns one page of this machine's screenshots, newest first,
                     // within the range; page_answer shapes each item with screenshot_json.
                     auto found = media->store().newest(media_kind::screenshot, c.vm.id, page->offset(),
                                                        page->page_size, *range);
                     const auto& book = media->shared().category_rules;
                     return page_answer(found, *page,
                                        [&](const media_item& it) { return screenshot_json(it, book); });
                   })},
      {http::verb::get, "/api/vms/{vmId}/screenshots/days",
       kit.guarded(rules::screenshots_read, reads::machine,
                   [media](const route_call& c) {
                     // Days are counted in the caller's calendar: count_days shifts each capture
                     // time by the given UTC offset before taking its date, so a capture just
                     // after midnight UTC can count toward the previous day for a caller west of
                     // UTC.
                     auto offset = read_utc_offset(c.rr);
                     if (!offset) return offset.error();
                     auto captures = media->store().capture_times(media_kind::screenshot, c.vm.id);
                     json days = json::array();
                     for (const auto& d : count_days(captures, *offset))
                       days.push_back({{"date", d.date}, {"count", d.count}});
                     return json_response(http::status::ok, days);
                   })},
      {http::verb::delete_, "/api/vms/{vmId}/screenshots/{id}",
       kit.guarded(rules::screenshots_delete, reads::machine,
                   [media](const route_call& c) {
                     const auto id = c.rr.param("id");
                     // Gone from the archiver's list too: nothing is left to save.
                     auto removed = media->store().remove_where([&](const media_item& it) {
                       return it.kind == media_kind::screenshot && it.id == id && it.vm_id == c.vm.id;
                     });
                     if (removed.empty())
                       return error_response(http::status::not_found, "The screenshot was not found.",
                                             "not_found");
                     // The audit entry is written only after a removal and describes the first
                     // removed item: its id, capture time and size.
                     const auto& gone = removed.front();
                     record_audit(media->shared(), c, "ScreenshotDeleted", c.vm.id, "Success",
                                  json{{"screenshotId", gone.id},
                                       {"capturedUtc", utc_text(gone.captured)},
                                       {"sizeBytes", gone.size_bytes()}}
                                      .dump());
                     return no_content();
                   })},
  };
}
}  // namespace vt::demo::media
