// Test control of live views: what a machine permits, the ICE servers a ticket
// carries, how the agent's answer is held back, rejoins, grace periods, ending and
// dropping sessions, and what the service and the agent saw.
#include "hub/viewing_service.hpp"
#include "routes/kit/guarded.hpp"
#include "routes/kit/json_body.hpp"
#include "routes/kit/whole_number.hpp"

namespace vt::demo {
namespace {
using std::chrono::milliseconds;

// A boolean member, or the fallback when absent; nullopt for another type.
std::optional<bool> flag(const json& body, const char* key, bool fallback) {
  // An explicit JSON null is not a boolean, so it is rejected here instead of taking the fallback;
  // for example {"drop": null} fails while {} gives the fallback.
  auto it = body.find(key);
  if (it == body.end()) return fallback;
  if (!it->is_boolean()) return std::nullopt;
  return it->get<bool>();
}

// Accepts 0 to 3600000 (one hour) through member_whole, whose error response is passed back
// unchanged. For example {"delayMs": 250} gives 250 ms, an absent key gives the fallback, and
// 3600001 gives the 400.
std::expected<milliseconds, response> millis(const json& body, const char* key, milliseconds fallback) {
  auto v = member_whole(body, key, {0, 3'600'000},
                        "\"" + std::string{key} + "\" must be a whole number of milliseconds up to 3600000.");
  if (!v) return std::unexpected(v.error());
  // Here *v is the optional that marks presence, so an explicit 0 yields zero milliseconds and
  // only an absent key falls back.
  return *v ? milliseconds{static_cast<long long>(**v)} : fallback;
}

}  // namespace

// Shared 404 for the end route and the agent-record route when the id names no live session.
response no_live_session() {
  return error_response(http::status::not_found, "No live viewing session has this id.", "not_found");
}

// Each handler captures v by value, so every route holds shared ownership of the viewing service
// for as long as the table lives.
route_table viewing_test_control(const std::shared_ptr<viewing_service>& viewing) {
  const route_kit kit{viewing->state()};
  auto v = viewing;
  return {
      {http::verb::post, "/__test/viewing/vms/{vmId}/permissions",
       kit.open(reads::machine_and_body,
                [v](const route_call& c) {
                  // Every flag defaults to true when absent, so an empty body restores full
                  // permission; {"audioPermitted": false} turns audio off and the other three on.
                  viewing_permissions p;
                  auto audio = flag(c.body, "audioPermitted", true);
                  auto control = flag(c.body, "remoteControlPermitted", true);
                  auto chat = flag(c.body, "twoWayChat", true);
                  auto mic = flag(c.body, "microphonePermitted", true);
                  // A single non-boolean value rejects the whole request before anything is
                  // stored, so the permissions are never changed in part.
                  if (!audio || !control || !chat || !mic)
                    return bad_request("Each permission must be true or false.");
                  p = {*audio, *control, *chat, *mic};
                  v->store().set_permissions(c.vm.id, p);
                  return no_content();
                })},
      {http::verb::post, "/__test/viewing/ice-servers",
       kit.open(reads::body,
                [v](const route_call& c) {
                  // null or absent: tickets leave "iceServers" out.
                  auto it = c.body.find("iceServers");
                  // Absent and explicit null are treated alike: both clear the stored list.
                  if (it == c.body.end() || it->is_null()) {
                    v->store().set_ice_servers(std::nullopt);
                    return no_content();
                  }
                  // Only the outer type is checked; the array's entries are stored as sent,
                  // without looking at each one.
                  if (!it->is_array()) return bad_request("\"iceServers\" must be a list or null.");
                  v->store().set_ice_servers(*it);
                  return no_content();
                })},
      {http::verb::post, "/__test/viewing/answer",
       kit.open(reads::body,
                [v](const route_call& c) {
                  // Each field of a is filled from the body or its default (0 ms, false, false).
                  // Fields left out of the body are therefore reset rather than kept, and an empty
                  // body clears all answer controls.
                  answer_controls a;
                  auto delay = millis(c.body, "delayMs", milliseconds{0});
                  // An out-of-range delay returns its 400 before "drop" and "afterCandidates" are
                  // looked at.
                  if (!delay) return delay.error();
                  auto drop = flag(c.body, "drop", false);
                  auto after = flag(c.body, "afterCandidates", false);
                  if (!drop || !after)
                    return bad_request("\"drop\" and \"afterCandidates\" must be true or false.");
                  a.delay = *delay;
                  a.drop = *drop;
                  a.after_candidates = *after;
                  v->set_controls(a);
                  return no_content();
                })},
      {http::verb::post, "/__test/viewing/refuse-next-rejoin",
       kit.open(reads::nothing,
                [v](const route_call&) {
                  v->store().refuse_next_rejoin();
                  return no_content();
                })},
      {http::verb::post, "/__test/viewing/timing",
       kit.open(reads::body,
                [v](const route_call& c) {
                  // Unlike the answer controls, each absent field keeps its current value because
                  // the current timing is the fallback; {"lostGraceMs": 5000} changes only the
                  // lost grace. Nothing is stored until all three have passed, so a bad third
                  // value leaves the first two unchanged.
                  auto t = v->store().timing();
                  auto join = millis(c.body, "joinWindowMs", t.join_window);
                  if (!join) return join.error();
                  auto replaced = millis(c.body, "replacedGraceMs", t.replaced_grace);
                  if (!replaced) return replaced.error();
                  auto lost = millis(c.body, "lostGraceMs", t.lost_grace);
                  if (!lost) return lost.error();
                  v->store().set_timing({*join, *replaced, *lost});
                  return no_content();
                })},
      // What the machine's newest ticket allows, for the portal's consent tests.
      {http::verb::get, "/__test/portal/tickets/latest",
       kit.open(reads::nothing,
                [v](const route_call& c) {
                  // A missing vmId becomes the empty string, which matches only a session whose
                  // vm_id is empty, so it normally ends in the 404.
                  auto vm_id = c.rr.query_value("vmId").value_or("");
                  std::optional<viewing_session> newest;
                  // A linear scan keeps the latest created session. Because the comparison is >=,
                  // when two timestamps are equal the one met later in iteration order wins.
                  for (auto& s : v->store().all())
                    if (s.vm_id == vm_id && (!newest || s.created >= newest->created)) newest = std::move(s);
                  if (!newest)
                    return error_response(http::status::not_found, "No ticket was issued for this machine.",
                                          "not_found");
                  const auto& p = newest->permissions;
                  return json_response(http::status::ok, {{"viewingSessionId", newest->id},
                                                          {"virtualMachineId", newest->vm_id},
                                                          {"audioPermitted", p.audio},
                                                          {"remoteControlPermitted", p.remote_control},
                                                          {"twoWayChat", p.two_way_chat},
                                                          {"microphonePermitted", p.microphone},
                                                          {"createdUtc", format_utc(newest->created)}});
                })},
      {http::verb::get, "/__test/viewing/sessions",
       kit.open(reads::nothing,
                [v](const route_call&) {
                  // Starting from an explicit array makes an empty store answer "sessions": []
                  // instead of null.
                  json list = json::array();
                  for (const auto& s : v->store().all()) list.push_back(to_json(s));
                  return json_response(http::status::ok, {{"sessions", list}});
                })},
      {http::verb::post, "/__test/viewing/sessions/{sid}/end",
       kit.open(reads::nothing,
                [v](const route_call& c) {
                  // The session is ended with the reason "EndedByService"; a false result means
                  // the sid names no live session.
                  return v->end(c.rr.param("sid"), "EndedByService") ? no_content() : no_live_session();
                })},
      {http::verb::post, "/__test/viewing/sessions/{sid}/drop",
       kit.open(reads::nothing,
                [v](const route_call& c) {
                  // A session can exist yet have no connection, so this 404 carries its own
                  // message instead of no_live_session.
                  if (!v->drop_connection(c.rr.param("sid")))
                    return error_response(http::status::not_found,
                                          "That session has no viewing connection to drop.", "not_found");
                  return no_content();
                })},
      {http::verb::post, "/__test/viewing/drop",
       kit.open(reads::nothing,
                [v](const route_call&) {
                  // Whatever drop_all_connections returns is reported as is under "dropped".
                  return json_response(http::status::ok, {{"dropped", v->drop_all_connections()}});
                })},
      {http::verb::get, "/__test/viewing/sessions/{sid}/agent",
       kit.open(reads::nothing,
                [v](const route_call& c) {
                  // Without an agent the answer is 503, before any lookup of the sid.
                  if (!v->agent())
                    return error_response(http::status::service_unavailable,
                                          "The VM's agent is not reachable.", "agent_unreachable");
                  auto record = v->agent()->record(c.rr.param("sid"));
                  // A null record is reported like an ended session, with the same 404.
                  if (record.is_null()) return no_live_session();
                  return json_response(http::status::ok, record);
                })},
  };
}
}  // namespace vt::demo
