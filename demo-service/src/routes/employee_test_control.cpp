// Test control of the scripted employee in live views: how it answers chat and
// calls, what it writes and does on a session's call, and each session's record.
#include "hub/viewing_service.hpp"
#include "routes/kit/guarded.hpp"

namespace vt::demo {
namespace {
response no_session() {
  return error_response(http::status::not_found, "No viewing session has this id.", "not_found");
}
// A session counts as live only if the store finds it and its live() is true, so an ended session
// gives false.
bool live(viewing_service& v, const std::string& sid) {
  auto s = v.store().find(sid);
  return s && s->live();
}
}  // namespace

// Each handler keeps its own copy of the shared_ptr, so the viewing service lives at least as long
// as the table.
route_table employee_test_control(const std::shared_ptr<viewing_service>& viewing) {
  const route_kit kit{viewing->state()};
  auto v = viewing;
  return {
      {http::verb::post, "/__test/viewing/employee",
       kit.open(reads::body,
                [v](const route_call& c) {
                  // A body that does not parse leaves the previous script in place; a good one
                  // replaces it whole.
                  auto script = read_employee_script(c.body);
                  if (!script) return bad_request(script.error());
                  v->desk().set_script(std::move(*script));
                  return no_content();
                })},
      {http::verb::get, "/__test/viewing/employee",
       kit.open(
           reads::nothing,
           [v](const route_call&) { return json_response(http::status::ok, to_json(v->desk().script())); })},
      {http::verb::post, "/__test/viewing/sessions/{sid}/employee/chat",
       kit.open(reads::body,
                [v](const route_call& c) {
                  auto it = c.body.find("text");
                  if (it == c.body.end() || !it->is_string() || it->get<std::string>().empty())
                    return bad_request("\"text\" must be a text that is not empty.");
                  // A failed employee_says is always answered as no_live_session.
                  if (!v->employee_says(c.rr.param("sid"), it->get<std::string>())) return no_live_session();
                  return no_content();
                })},
      {http::verb::post, "/__test/viewing/sessions/{sid}/employee/call",
       kit.open(reads::body,
                [v](const route_call& c) {
                  // A missing action, an action that is not a text and an unknown action all get
                  // the same 400.
                  auto it = c.body.find("action");
                  auto action = it != c.body.end() && it->is_string()
                                    ? employee_call_action_of(it->get<std::string>())
                                    : std::nullopt;
                  if (!action)
                    return bad_request(
                        "\"action\" must be \"accept\", \"decline\", \"end\", \"mute\" or \"unmute\".");
                  auto sid = c.rr.param("sid");
                  // Liveness is checked first, so a missing session and an ended one both get
                  // no_live_session. An action the session refuses is a 409 carrying the service's
                  // message.
                  if (!live(*v, sid)) return no_live_session();
                  auto done = v->employee_call(sid, *action);
                  if (!done) return error_response(http::status::conflict, done.error(), "conflict");
                  return no_content();
                })},
      {http::verb::get, "/__test/viewing/sessions/{sid}/employee",
       kit.open(reads::nothing,
                [v](const route_call& c) {
                  auto sid = c.rr.param("sid");
                  // A record is served for any session in the store, ended or live.
                  if (!v->store().find(sid)) return no_session();
                  return json_response(http::status::ok, v->desk().record(sid));
                })},
  };
}
}  // namespace vt::demo
