/*
 * Converts install and file-transfer requests to JSON for the routes. When the agent took a
 * snapshot but sent no screenshot reference, the reference is filled in from the machine's
 * screenshots. The single and list converters all pass through with_snapshot. install_status_named
 * maps a status name back to its enum.
 */
#include "routes/approval_answers.hpp"

namespace vt::demo {
using json = nlohmann::json;

namespace {
template <class R> json with_snapshot(service_state& state, const R& r) {
  auto j = to_json(r);
  // An explicit screenshot_ref wins and the feed is not consulted; otherwise screenshotRef is
  // replaced by the screenshot nearest r.created on that machine, or null when none is found.
  if (!r.screenshot_ref && r.snapshot_taken) {
    auto shot = state.activity_feeds.nearest_screenshot(r.vm_id, r.created);
    j["screenshotRef"] = shot ? json(*shot) : json(nullptr);
  }
  return j;
}
}  // namespace

json install_json(service_state& state, const install_request& r) { return with_snapshot(state, r); }
json transfer_json(service_state& state, const transfer_request& r) { return with_snapshot(state, r); }

json installs_json(service_state& state, const std::vector<install_request>& list) {
  json out = json::array();
  for (const auto& r : list) out.push_back(install_json(state, r));
  return out;
}

json transfers_json(service_state& state, const std::vector<transfer_request>& list) {
  json out = json::array();
  for (const auto& t : list) out.push_back(transfer_json(state, t));
  return out;
}

std::optional<install_status> install_status_named(std::string_view text) {
  // Exact string equality against each status's status_text, with no trimming or case folding.
  for (auto s : {install_status::pending, install_status::approved, install_status::denied,
                 install_status::auto_denied})
    if (status_text(s) == text) return s;
  return std::nullopt;
}
}  // namespace vt::demo
