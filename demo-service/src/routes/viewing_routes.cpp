// Stream tickets and the calls on a viewing session: stop, events, quality.
#include "hub/viewing_service.hpp"
#include "routes/fleet_support.hpp"
#include "routes/kit/guarded.hpp"
#include "routes/kit/json_body.hpp"

#include <algorithm>
#include <array>

namespace vt::demo {
namespace {

// These are the only event types log_event accepts; any other text, including a different letter
// case, is a 400.
constexpr std::array<std::string_view, 5> session_event_types = {
    "ConnectionRestored", "ConnectionLost", "DisplayChanged", "FullScreenEntered", "FullScreenExited"};

constexpr std::string_view bad_quality =
    "\"qualityMode\" must be one of Thumbnail, Low, Balanced, High, Native.";

response session_not_found() {
  return error_response(http::status::not_found, "No viewing session has this id.", "not_found");
}
response not_the_owner() {
  return error_response(http::status::forbidden, "This viewing session belongs to another administrator.",
                        "forbidden");
}

// The answer when the caller may not act on the session (or, when `live_only`, it has ended).
std::optional<response> refusal(viewing_store::owned_result r, bool live_only) {
  // Maps the store's ownership result to an answer. Unknown gives 404 and another owner gives 403,
  // whatever live_only is. An ended session gives 409 only when live_only is set, and ok passes.
  switch (r) {
  case viewing_store::owned_result::unknown:
    return session_not_found();
  case viewing_store::owned_result::other_owner:
    return not_the_owner();
  case viewing_store::owned_result::ended:
    if (live_only)
      return error_response(http::status::conflict, "This viewing session has ended.", "session_ended");
    return std::nullopt;
  case viewing_store::owned_result::ok:
    return std::nullopt;
  }
  // Reached only for a value outside the four cases listed above.
  return std::nullopt;
}

// An optional text member: nullopt when absent or null, 400 for another type.
std::expected<std::optional<std::string>, response> optional_text(const json& body, const char* key,
                                                                  std::string_view message) {
  // Absent and explicit null both give an empty optional, so callers cannot tell them apart.
  auto it = body.find(key);
  if (it == body.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) return std::unexpected(bad_request(message));
  return it->get<std::string>();
}

response issue_ticket(viewing_service& viewing, const route_call& c) {
  auto display_id = optional_text(c.body, "displayId", "\"displayId\" must be a text or null.");
  if (!display_id) return display_id.error();
  auto mode = optional_text(c.body, "qualityMode", bad_quality);
  if (!mode) return mode.error();

  // The order starts with the caller's subject, remote address and machine, and no display. The
  // display and quality are filled in below.
  ticket_order order{c.who.claims.sub, c.rr.remote_address, c.vm, std::nullopt, {}};
  if (*display_id) {
    const auto& displays = c.vm.displays;
    // Without a display list, any displayId is refused. The default iterator only gives the
    // conditional one type; the check below tests displays first, so it is never compared.
    auto it = displays ? std::ranges::find(*displays, **display_id, &vm_display::id)
                       : std::vector<vm_display>::const_iterator{};
    if (!displays || it == displays->end()) return bad_request("\"displayId\" is not a display of this VM.");
    order.display = *it;
  }
  auto purpose = optional_text(c.body, "purpose", "\"purpose\" must be \"tile\", \"window\" or null.");
  if (!purpose) return purpose.error();
  if (*purpose && **purpose != "tile" && **purpose != "window")
    return bad_request("\"purpose\" must be \"tile\", \"window\" or null.");
  // A live tile gets the small profile that a wall of tiles can carry.
  const bool tile = *purpose == "tile";
  // An explicit qualityMode wins. Otherwise a tile gets Thumbnail and any other purpose gets the
  // configured default, which is parsed the same way and gives 400 if unknown.
  auto quality = stream_quality_of(
      mode->value_or(tile ? "Thumbnail" : viewing.state().settings.streaming.default_quality));
  if (!quality) return bad_request(bad_quality);
  order.quality = *quality;

  // Input is validated before the machine's state, so a malformed request gets 400 even for an
  // offline machine. Only then come 409 when the machine is not Online and 503 when there is no
  // agent.
  if (c.vm.status != "Online")
    return error_response(http::status::conflict, "VM is not connected.", "vm_offline");
  if (!viewing.has_agent())
    return error_response(http::status::service_unavailable, "The VM's agent is not reachable.",
                          "agent_unreachable");
  return json_response(http::status::ok, to_json(viewing.issue(order)));
}

// The keep-alive stop of a closing page may come without a body.
std::expected<json, response> body_or_empty(const route_request& rr) {
  // An empty body reads as an empty object, so the reason falls back to Unspecified; a non-empty
  // body must still be valid JSON.
  if (rr.req.body().empty()) return json::object();
  return read_json_body(rr);
}

response stop_session(viewing_service& viewing, const route_call& c) {
  auto body = body_or_empty(c.rr);
  if (!body) return body.error();
  auto reason = optional_text(*body, "reason", "\"reason\" must be a text or null.");
  if (!reason) return reason.error();
  // Stopping a session that has already ended still answers 204, so repeated stops for one session
  // get the same reply.
  switch (viewing.stop(c.rr.param("sid"), c.who.claims.sub, reason->value_or("Unspecified"))) {
  case viewing_store::stop_result::unknown:
    return session_not_found();
  case viewing_store::stop_result::other_owner:
    return not_the_owner();
  case viewing_store::stop_result::stopped:
  case viewing_store::stop_result::already_ended:
    break;
  }
  return no_content();
}

response log_event(viewing_service& viewing, const route_call& c) {
  auto type = text_member(c.body, "eventType");
  // eventType must be a text and exactly one of the five listed names.
  if (!type || std::ranges::find(session_event_types, *type) == session_event_types.end())
    return bad_request("\"eventType\" must be one of ConnectionRestored, ConnectionLost, DisplayChanged, "
                       "FullScreenEntered, FullScreenExited.");
  json metadata = nullptr;
  if (auto it = c.body.find("metadata"); it != c.body.end() && !it->is_null()) {
    if (!it->is_object()) return bad_request("\"metadata\" must be an object or null.");
    metadata = *it;
  }
  auto sid = c.rr.param("sid");
  // Events may follow the end: a display change logs against the session it replaces.
  auto added =
      viewing.store().add_event(sid, c.who.claims.sub, {{"eventType", *type}, {"metadata", metadata}});
  // live_only is false here, so events on an ended session are still accepted and audited.
  if (auto refused = refusal(added, false)) return *refused;
  auto s = viewing.store().find(sid);
  // The session is read again for its machine id; if it is gone, the audit entry carries no
  // machine. Non-null metadata goes into the audit as JSON text.
  record_audit(viewing.state(), c, *type, s ? std::optional{s->vm_id} : std::nullopt, "Success",
               metadata.is_null() ? std::nullopt : std::optional{metadata.dump()});
  return no_content();
}

response change_quality(viewing_service& viewing, const route_call& c) {
  auto mode = text_member(c.body, "qualityMode");
  auto quality = mode ? stream_quality_of(*mode) : std::nullopt;
  if (!quality) return bad_request(bad_quality);
  auto sid = c.rr.param("sid");
  stream_quality previous;
  // set_quality writes the old quality into previous for the audit text. The refusal check with
  // live_only true turns an ended session into a 409.
  auto changed = viewing.store().set_quality(sid, c.who.claims.sub, *quality, &previous);
  if (auto refused = refusal(changed, true)) return *refused;
  // The service is told of the change, and the change is audited, only if the session can still be
  // found.
  if (auto s = viewing.store().find(sid)) {
    viewing.quality_changed(*s);
    record_audit(viewing.state(), c, "QualityChanged", s->vm_id, "Success",
                 previous.profile + " → " + quality->profile);
  }
  return json_response(http::status::ok, to_json(*quality));
}
}  // namespace

route_family viewing_routes(const std::shared_ptr<viewing_service>& viewing) {
  const route_kit kit{viewing->state()};
  // with adapts a plain handler to the route callable. Each copy holds the shared_ptr, so the
  // viewing service lives as long as any route that uses it.
  auto with = [viewing](response (*answer)(viewing_service&, const route_call&)) {
    return [viewing, answer](const route_call& c) { return answer(*viewing, c); };
  };
  return {{
              {http::verb::post, "/api/vms/{vmId}/stream-ticket",
               kit.guarded(rules::live_viewing, reads::machine_and_body, with(issue_ticket))},
              {http::verb::post, "/api/viewing-sessions/{sid}/stop",
               kit.guarded(rules::signed_in, reads::nothing, with(stop_session))},
              {http::verb::post, "/api/viewing-sessions/{sid}/events",
               kit.guarded(rules::signed_in, reads::body, with(log_event))},
              {http::verb::post, "/api/viewing-sessions/{sid}/quality",
               kit.guarded(rules::signed_in, reads::body, with(change_quality))},
          },
          [&] {
            // The test-control table joins the viewing and employee test routes into one list,
            // with the viewing routes first.
            auto table = viewing_test_control(viewing);
            auto employee = employee_test_control(viewing);
            table.insert(table.end(), employee.begin(), employee.end());
            return table;
          }()};
}
}  // namespace vt::demo
