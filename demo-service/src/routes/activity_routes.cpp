#include "routes/kit/guarded.hpp"
#include "routes/kit/machine_lookup.hpp"
#include "routes/kit/whole_number.hpp"
#include "routes/route_tables.hpp"
#include "state/activity_model.hpp"
#include "state/utc_text.hpp"

namespace vt::demo {
namespace {
constexpr auto longest_period = std::chrono::days{366};
constexpr std::uint64_t most_applications = 50;

response summary(service_state& state, const route_call& c) {
  const auto& rr = c.rr;
  std::optional<std::chrono::system_clock::time_point> range[2];
  const char* keys[2] = {"fromUtc", "toUtc"};
  for (int i = 0; i < 2; ++i) {
    auto text = rr.query_value(keys[i]);
    if (!text || text->empty())
      return bad_request(std::string{keys[i]} + " is required: an ISO 8601 date-time with a time zone.");
    range[i] = parse_utc(*text);
    if (!range[i])
      return bad_request(std::string{keys[i]} + " must be an ISO 8601 date-time with a time zone.");
  }
  if (*range[1] < *range[0]) return bad_request("fromUtc must not be later than toUtc.");
  if (*range[1] - *range[0] > longest_period) return bad_request("The period may span at most 366 days.");
  auto top = query_whole(rr, "topApplications", {0, most_applications},
                         "topApplications must be a whole number from 0 to 50.");
  if (!top) return top.error();
  std::vector<vm_record> machines;
  if (auto id = rr.query_value("vmId"); id && !id->empty()) {
    auto vm = find_vm(state, *id);
    if (!vm) return vm.error();
    machines.push_back(std::move(*vm));
  } else {
    machines = state.fleet.snapshot();
  }
  auto s = summarize_activity(state.config.seed, machines, *range[0], *range[1],
                              static_cast<std::size_t>(top->value_or(0)));
  json apps = json::array();
  for (const auto& a : s.top_applications)
    apps.push_back({{"applicationName", a.application_name}, {"totalSeconds", a.total_seconds}});
  return json_response(http::status::ok, {{"fromUtc", format_utc(*range[0])},
                                          {"toUtc", format_utc(*range[1])},
                                          {"totalSeconds", s.total_seconds},
                                          {"productiveSeconds", s.productive_seconds},
                                          {"neutralSeconds", s.neutral_seconds},
                                          {"unproductiveSeconds", s.unproductive_seconds},
                                          {"unknownSeconds", s.unknown_seconds},
                                          {"topApplications", std::move(apps)}});
}
}  // namespace

route_family activity_routes(service_state& state) {
  const route_kit kit{state};
  return {{{http::verb::get, "/api/activity/summary", kit.guarded(rules::analytics_read, summary)}}, {}};
}
}  // namespace vt::demo
