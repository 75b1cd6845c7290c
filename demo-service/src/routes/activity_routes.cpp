/*
 * Serves two activity reads. The first is a totals summary over one machine or the whole fleet,
 * guarded by analytics_read. The second is a paged list of one machine's samples, guarded by
 * logs_read. Both parse their query text into typed values first, return a 400 at the first bad
 * value, and then hand the filters to state.activity. Each sample in the list then gets a
 * screenshot reference, matched by time against the screenshots feed when that feed is set.
 */
#include "routes/kit/guarded.hpp"
#include "routes/kit/machine_lookup.hpp"
#include "routes/kit/whole_number.hpp"
#include "routes/route_tables.hpp"
#include "state/activity_book.hpp"
#include "state/utc_text.hpp"

#include <optional>

namespace vt::demo {
namespace {
using sys_time = std::chrono::system_clock::time_point;
// Upper bound on toUtc minus fromUtc for the summary; a span of exactly 366 days is still accepted
// because the check uses >.
constexpr auto longest_period = std::chrono::days{366};
// Highest accepted topApplications; 0, which is also the default, asks for no application list.
constexpr std::uint64_t most_applications = 50;
// A task screenshot belongs to the sample it was taken during, or just around it.
constexpr auto picture_slack = std::chrono::minutes{30};

// An optional instant of the query: nullopt when absent or empty, 400 when unreadable.
std::expected<std::optional<sys_time>, response> query_instant(const route_request& rr, const char* key) {
  auto text = rr.query_value(key);
  if (!text || text->empty()) return std::nullopt;
  auto at = parse_utc(*text);
  if (!at)
    return std::unexpected(
        bad_request(std::string{key} + " must be an ISO 8601 date-time with a time zone."));
  return at;
}

response summary(service_state& state, const route_call& c) {
  const auto& rr = c.rr;
  // Unlike the sample list, the summary needs both ends. The loop fills range[0] from fromUtc and
  // range[1] from toUtc.
  sys_time range[2];
  const char* keys[2] = {"fromUtc", "toUtc"};
  for (int i = 0; i < 2; ++i) {
    auto at = query_instant(rr, keys[i]);
    if (!at) return at.error();
    if (!*at)
      return bad_request(std::string{keys[i]} + " is required: an ISO 8601 date-time with a time zone.");
    range[i] = **at;
  }
  // Equal ends pass; only a reversed range is rejected.
  if (range[1] < range[0]) return bad_request("fromUtc must not be later than toUtc.");
  if (range[1] - range[0] > longest_period) return bad_request("The period may span at most 366 days.");
  auto top = query_whole(rr, "topApplications", {0, most_applications},
                         "topApplications must be a whole number from 0 to 50.");
  if (!top) return top.error();
  std::vector<vm_record> machines;
  // A non-empty vmId narrows the summary to that machine and answers find_vm's error response when
  // it is unknown; otherwise every machine in the fleet snapshot is summarized.
  if (auto id = rr.query_value("vmId"); id && !id->empty()) {
    auto vm = find_vm(state, *id);
    if (!vm) return vm.error();
    machines.push_back(std::move(*vm));
  } else {
    machines = state.fleet.snapshot();
  }
  // The request's clock is passed along with the range, so the summary is computed against rr.now
  // rather than a fresh reading.
  auto s = state.activity.summarize(machines, range[0], range[1], rr.now,
                                    static_cast<std::size_t>(top->value_or(0)));
  json apps = json::array();
  for (const auto& a : s.top_applications)
    apps.push_back({{"applicationName", a.application_name}, {"totalSeconds", a.total_seconds}});
  return json_response(http::status::ok, {{"fromUtc", format_utc(range[0])},
                                          {"toUtc", format_utc(range[1])},
                                          {"totalSeconds", s.total_seconds},
                                          {"productiveSeconds", s.productive_seconds},
                                          {"neutralSeconds", s.neutral_seconds},
                                          {"unproductiveSeconds", s.unproductive_seconds},
                                          {"unknownSeconds", s.unknown_seconds},
                                          {"topApplications", std::move(apps)}});
}

// Maps empty text to JSON null so optional sample fields come out as null instead of "".
json nullable(std::string_view text) { return text.empty() ? json() : json(std::string{text}); }

// The machine's screenshot taken nearest to the middle of the sample, within the slack around it.
json picture_for(const activity_sample& s, const std::vector<std::pair<sys_time, std::string>>& pictures) {
  // Samples without the task_picture flag never get a reference, however close a screenshot is.
  if (!s.task_picture) return nullptr;
  const auto length = std::chrono::seconds{s.duration_seconds};
  // The window runs from 30 minutes before the sample starts to 30 minutes after it ends. A sample
  // captured at 10:00 lasting 600 s accepts screenshots from 09:30 to 10:40 inclusive and prefers
  // the one nearest 10:05.
  const auto from = s.captured - picture_slack, to = s.captured + length + picture_slack;
  const auto middle = s.captured + length / 2;
  auto distance = [&](sys_time at) { return at < middle ? middle - at : at - middle; };
  const std::pair<sys_time, std::string>* best = nullptr;
  for (const auto& p : pictures)
    if (p.first >= from && p.first <= to && (!best || distance(p.first) < distance(best->first))) best = &p;
  return best ? json(best->second) : json();
}

response samples(service_state& state, const route_call& c) {
  const auto& rr = c.rr;
  auto id = rr.query_value("vmId");
  if (!id || id->empty()) return bad_request("vmId is required.");
  std::optional<activity_category> category;
  if (auto text = rr.query_value("category"); text && !text->empty()) {
    category = parse_category(*text);
    if (!category) return bad_request("category must be Productive, Neutral, Unproductive or Unknown.");
  }
  auto from = query_instant(rr, "fromUtc");
  if (!from) return from.error();
  auto to = query_instant(rr, "toUtc");
  if (!to) return to.error();
  // The order check applies only when both ends are given. A missing fromUtc later becomes
  // sys_time::min() and a missing toUtc becomes the request's now.
  if (*from && *to && **to < **from) return bad_request("fromUtc must not be later than toUtc.");
  // Defaults applied below: page 1 and pageSize 25.
  auto page = query_whole(rr, "page", {1, 1'000'000}, "page must be a whole number from 1.");
  if (!page) return page.error();
  auto size = query_whole(rr, "pageSize", {1, 200}, "pageSize must be a whole number from 1 to 200.");
  if (!size) return size.error();
  // The machine is looked up only after every query value has parsed, so malformed input answers
  // 400 before an unknown vmId gets find_vm's error.
  auto vm = find_vm(state, *id);
  if (!vm) return vm.error();

  sample_query q{from->value_or(sys_time::min()), to->value_or(rr.now), category,
                 static_cast<std::size_t>(page->value_or(1)), static_cast<std::size_t>(size->value_or(25))};
  auto found = state.activity.samples(*vm, q, rr.now);
  // The screenshots feed is optional; without it every screenshotRef is null.
  std::vector<std::pair<sys_time, std::string>> pictures;
  if (state.activity_feeds.screenshots) pictures = state.activity_feeds.screenshots(vm->id);
  json items = json::array();
  for (const auto& s : found.items)
    items.push_back({{"id", s.id},
                     {"virtualMachineId", vm->id},
                     {"capturedUtc", format_utc(s.captured)},
                     {"applicationName", std::string{s.application}},
                     {"windowTitle", nullable(s.window_title)},
                     {"url", nullable(s.url)},
                     {"taskLabel", nullable(s.task_label)},
                     {"category", std::string{category_name(s.category)}},
                     {"durationSeconds", s.duration_seconds},
                     {"screenshotRef", picture_for(s, pictures)}});
  // page and pageSize echo the values actually used, defaults included, and totalCount comes from
  // the store rather than from the page's item count.
  return json_response(http::status::ok, {{"items", std::move(items)},
                                          {"totalCount", found.total_count},
                                          {"page", q.page},
                                          {"pageSize", q.page_size}});
}
}  // namespace

route_family activity_routes(service_state& state) {
  const route_kit kit{state};
  return {{{http::verb::get, "/api/activity/summary", kit.guarded(rules::analytics_read, summary)},
           {http::verb::get, "/api/activity", kit.guarded(rules::logs_read, samples)}},
          {}};
}
}  // namespace vt::demo
