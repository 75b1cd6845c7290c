/*
 * Wires the hub into the HTTP server. The negotiate route hands out a connection id,
 * accept_upgrade turns a WebSocket request carrying that id into a session, and publish broadcasts
 * events to the status group through the shared hub_state. A simulation steps on a timer bound to
 * the service's strand and reports through publish, and each use of it locks m_sim_mutex.
 * Test-control routes push events, drop connections, refuse new ones for a time and pause the
 * simulation. register_hub attaches all of this to the server context and, through weak pointers,
 * to the service state's hooks, then starts the service.
 */
#include "hub/hub_service.hpp"

#include "http/header_value.hpp"
#include "http/json_response.hpp"
#include "http/url.hpp"
#include "hub/hub_events.hpp"
#include "hub/hub_session.hpp"
#include "routes/kit/guarded.hpp"
#include "routes/kit/json_body.hpp"
#include "routes/kit/machine_lookup.hpp"
#include "routes/kit/whole_number.hpp"

namespace vt::demo {
using namespace std::chrono;

namespace {

using hub_ws_session = basic_hub_session<beast::tcp_stream>;

// Sent as 503 by both negotiate and a refused upgrade while the window set through
// /__test/hub/refuse is open.
response refusing_response() {
  return error_response(http::status::service_unavailable, "The hub is not accepting connections right now.",
                        "hub_unavailable");
}

// Browsers cannot set headers on a WebSocket, so the hub also takes the token from
// the `access_token` query parameter; the bearer header wins when both are present.
std::expected<caller, response> authorize_hub(service_state& state, const request& req, std::string_view path,
                                              const std::map<std::string, std::string>& query, sys_time now) {
  // The request is copied only when a query token has to become a header; otherwise the original
  // is checked as it is.
  std::optional<request> with_header;
  const request* effective = &req;
  if (req.find(http::field::authorization) == req.end()) {
    // An empty access_token counts as absent, leaving the request without credentials.
    if (auto it = query.find("access_token"); it != query.end() && !it->second.empty()) {
      with_header = req;
      // A token that cannot be a header value is no token: the caller gets 401.
      if (set_header(*with_header, http::field::authorization, "Bearer " + it->second))
        effective = &*with_header;
    }
  }
  // The header-bearing request, with the path and query already split by the caller, then goes
  // through authorize_admin like other routes.
  route_request rr{*effective, std::string{path}, {}, query, {}, {}, now};
  return authorize_admin(state, rr);
}

hub_principal principal_of(const caller& c) {
  return hub_principal{c.claims.sub, c.claims.role, c.claims.name};
}

// Answers a refused upgrade on the raw connection, then hangs up.
class upgrade_refusal : public std::enable_shared_from_this<upgrade_refusal> {
public:
  upgrade_refusal(beast::tcp_stream&& stream, response res)
      : m_stream(std::move(stream)), m_res(std::move(res)) {}
  // Writes the response with the client's HTTP version and keep-alive off, under a 10-second
  // limit. shared_from_this keeps the object alive until the write handler runs.
  void run(unsigned version) {
    m_res.version(version);
    m_res.keep_alive(false);
    m_res.prepare_payload();
    m_stream.expires_after(seconds{10});
    http::async_write(m_stream, m_res,
                      beast::bind_front_handler(&upgrade_refusal::on_write, shared_from_this()));
  }

private:
  void on_write(beast::error_code ec, std::size_t) {
    if (ec) return fail(ec, "write");
    // Shutting down only the sending side lets the client read the whole response before end of
    // stream. The socket closes when the last handler releases this object.
    m_stream.socket().shutdown(net::ip::tcp::socket::shutdown_send, ec);
  }
  // Failures end the exchange without a report; the stream goes when this object is destroyed.
  void fail(beast::error_code, const char*) {}

  beast::tcp_stream m_stream;
  response m_res;
};

}  // namespace

// m_timer is bound to m_strand, so its handlers run on the same strand as the work posted by start
// and stop. The simulation reports through publish, so its events reach the same status group as
// test pushes.
hub_service::hub_service(net::io_context& ioc, service_state& state, hub_options options)
    : m_state(state),
      m_options(options),
      m_hub(std::make_shared<hub_state>()),
      m_methods(std::make_shared<hub_method_table>()),
      m_strand(net::make_strand(ioc)),
      m_timer(m_strand),
      m_sim(options.seed, state.fleet, m_breaks,
            [this](std::string_view event, const nlohmann::json& argument) { publish(event, argument); }) {}

// Each event goes out with its one argument wrapped in an array. The count broadcast returns is
// what the test routes report as "delivered".
std::size_t hub_service::publish(std::string_view event, const nlohmann::json& argument) {
  return m_hub->broadcast(hub_status_group, event, nlohmann::json::array({argument}));
}

// Every call restarts the simulation from the current time. The tick loop starts only when
// simulation is enabled and not already running.
void hub_service::start() {
  {
    std::lock_guard lock{m_sim_mutex};
    m_sim.begin(system_clock::now());
  }
  if (m_options.simulate && !m_running) {
    m_running = true;
    net::post(m_strand, [self = shared_from_this()] { self->schedule_tick(); });
  }
}

// Posted to the strand so m_running and the timer change on the strand that runs the tick handler.
// Cancelling makes the pending wait complete with an error, which ends the loop.
void hub_service::stop() {
  net::post(m_strand, [self = shared_from_this()] {
    self->m_running = false;
    self->m_timer.cancel();
  });
}

// Unpausing and clearing the refusal come before the simulation restarts under its mutex.
void hub_service::reset() {
  m_paused = false;
  // A refusal that a test left running must not outlive the reset to the seed.
  m_hub->refuse_until({});
  std::lock_guard lock{m_sim_mutex};
  m_sim.begin(system_clock::now());
}

void hub_service::schedule_tick() {
  // Stops rescheduling once stop has cleared the flag.
  if (!m_running) return;
  m_timer.expires_after(m_options.simulation_tick);
  // The handler holds only a weak pointer, so a pending wait does not keep the service alive. An
  // error such as cancellation, or a service already destroyed, ends the loop.
  m_timer.async_wait([weak = weak_from_this()](beast::error_code ec) {
    if (ec) return;
    auto self = weak.lock();
    if (!self) return;
    // While paused, the loop keeps ticking without stepping, so resuming needs no restart.
    if (!self->m_paused) {
      std::lock_guard lock{self->m_sim_mutex};
      self->m_sim.step(system_clock::now());
    }
    self->schedule_tick();
  });
}

// Checks run in order: refusal window, authorization, connection id present, claim. The first
// failure answers and hangs up; for example, a valid token with an unknown id gets 404.
void hub_service::accept_upgrade(beast::tcp_stream&& stream, request&& req) {
  // refuse captures by reference and moves the stream out, so each path calls it at most once and
  // returns right after.
  auto refuse = [&](response res) {
    auto version = req.version();
    std::make_shared<upgrade_refusal>(std::move(stream), std::move(res))->run(version);
  };
  // The target is re-viewed as a std::string_view through data and size before splitting.
  auto [path, query_text] = split_request_target(std::string_view{req.target().data(), req.target().size()});
  auto query = parse_query(query_text);
  if (m_hub->refusing(steady_clock::now())) return refuse(refusing_response());
  auto who = authorize_hub(m_state, req, path, query, system_clock::now());
  if (!who) return refuse(std::move(who.error()));
  auto id = query.find("id");
  if (id == query.end() || id->second.empty()) return refuse(bad_request("The connection id is missing."));
  hub_state::claim_error why{};
  // The claim ties the id to the token's subject. An id negotiated by another user gets 403, and
  // every other failed claim gets 404.
  auto claimed = m_hub->claim(id->second, who->claims.sub, steady_clock::now(), &why);
  if (!claimed) {
    if (why == hub_state::claim_error::other_user)
      return refuse(
          error_response(http::status::forbidden, "This connection belongs to another user.", "forbidden"));
    return refuse(error_response(http::status::not_found, "No Connection with that ID", "not_found"));
  }
  // The session takes the connection id from the claim, along with the shared hub state and method
  // table.
  auto session = std::make_shared<hub_ws_session>(std::move(stream), m_hub, m_methods, claimed->connection_id,
                                                  principal_of(*who));
  session->run(std::move(req));
}

route_family hub_service::routes() {
  auto self = shared_from_this();
  const route_kit kit{m_state};
  route_table routes{
      {http::verb::post, std::string{hub_path} + "/negotiate",
       [self](const route_request& rr) {
         // Refusal is checked before authorization, so during a refusal window even a caller
         // without a token gets 503.
         if (self->m_hub->refusing(steady_clock::now())) return refusing_response();
         auto who = authorize_hub(self->m_state, rr.req, rr.path, rr.query, rr.now);
         if (!who) return std::move(who.error());
         // Any version from 1 is answered as 1; anything else as 0.
         auto asked = rr.query_value("negotiateVersion");
         // whole_number bounds the text to 1 through INT_MAX. So negotiateVersion=1 or 5 gives 1,
         // while 0, -1, a non-number or no parameter gives 0.
         int version = asked && whole_number(*asked, {1, std::numeric_limits<int>::max()}) ? 1 : 0;
         auto n = self->m_hub->negotiate(principal_of(*who), steady_clock::now());
         json body{{"negotiateVersion", version},
                   {"availableTransports",
                    json::array({json{{"transport", "WebSockets"},
                                      {"transferFormats", json::array({"Text", "Binary"})}}})}};
         // Version 1 returns both the id and the token. Which of them the client uses later to
         // connect is up to the client.
         if (version >= 1) {
           body["connectionId"] = n.connection_id;
           body["connectionToken"] = n.connection_token;
         } else {
           // Before version 1 the client sends the connection id itself back as `id`.
           body["connectionId"] = n.connection_token;
         }
         return json_response(http::status::ok, body);
       }},
      {http::verb::get, "/api/breaks/summary",
       kit.guarded(rules::signed_in,
                   [self](const route_call& c) {
                     const auto& rr = c.rr;
                     // rr.now is cast to system_clock's own duration before flooring.
                     auto now = time_point_cast<system_clock::duration>(rr.now);
                     // floor<days> on a system_clock time cuts to the UTC day boundary, so with
                     // now at 15:30 UTC the window runs from 00:00 UTC that day to 15:30.
                     sys_time from = floor<days>(now);
                     sys_time to = now;
                     if (auto f = rr.query_value("fromUtc")) {
                       auto t = parse_utc(*f);
                       if (!t) return bad_request("fromUtc must be an ISO 8601 date-time with a time zone.");
                       from = *t;
                     }
                     if (auto t_text = rr.query_value("toUtc")) {
                       auto t = parse_utc(*t_text);
                       if (!t) return bad_request("toUtc must be an ISO 8601 date-time with a time zone.");
                       to = *t;
                     }
                     // Equal bounds pass; only a reversed window is refused.
                     if (to < from) return bad_request("fromUtc must not be later than toUtc.");
                     json list = json::array();
                     for (const auto& e : self->m_breaks.summary(from, to, now)) list.push_back(to_json(e));
                     return json_response(http::status::ok, list);
                   })},
  };
  // The test-control routes travel as the family's second table, and register_hub hands them to
  // add_family together with its test_control flag.
  return {std::move(routes), test_control_routes()};
}

route_table hub_service::test_control_routes() {
  auto self = shared_from_this();
  const route_kit kit{m_state};
  return {
      {http::verb::post, "/__test/hub/push",
       kit.open(reads::body,
                [self](const route_call& c) {
                  // Any event name and argument list are broadcast unchecked. Without "arguments",
                  // an empty array is sent.
                  auto event = text_member(c.body, "event");
                  if (!event || event->empty())
                    return bad_request("\"event\" must be the name of a hub event.");
                  json args = json::array();
                  if (auto a = c.body.find("arguments"); a != c.body.end()) {
                    if (!a->is_array()) return bad_request("\"arguments\" must be an array.");
                    args = *a;
                  }
                  auto n = self->m_hub->broadcast(hub_status_group, *event, args);
                  return json_response(http::status::ok, {{"delivered", n}});
                })},
      {http::verb::post, "/__test/hub/burst",
       kit.open(reads::body,
                [self](const route_call& c) {
                  // Many status events at once, for measuring delivery; the fleet is left as it is.
                  auto wanted = required_whole(c.body, "count", {1, 100000},
                                               "\"count\" must be a whole number from 1 to 100000.");
                  if (!wanted) return wanted.error();
                  auto ids = self->m_state.fleet.ids();
                  if (ids.empty())
                    return error_response(http::status::conflict, "The fleet is empty.", "conflict");
                  // One timestamp serves every message of the burst.
                  auto seen = format_utc(system_clock::now());
                  std::size_t delivered = 0;
                  auto count = static_cast<std::int64_t>(*wanted);
                  for (std::int64_t i = 0; i < count; ++i) {
                    // Messages cycle over the fleet ids and alternate statuses. With 3 ids and
                    // count 4, the ids run ids[0], ids[1], ids[2], ids[0], and the statuses
                    // Online, Reconnecting, Online, Reconnecting.
                    json msg{{"id", ids[static_cast<std::size_t>(i) % ids.size()]},
                             {"status", i % 2 ? "Reconnecting" : "Online"},
                             {"lastSeenUtc", seen}};
                    // delivered sums each broadcast's count, so it exceeds count when several
                    // status connections listen.
                    delivered += self->publish(vm_status_changed_event, msg);
                  }
                  return json_response(http::status::ok, {{"published", count}, {"delivered", delivered}});
                })},
      {http::verb::post, "/__test/hub/vm-status",
       kit.open(reads::body,
                [self](const route_call& c) {
                  auto id = text_member(c.body, "id");
                  auto status = text_member(c.body, "status");
                  // An empty status is refused, but an empty id is passed on to the store.
                  if (!id || !status || status->empty())
                    return bad_request("\"id\" and \"status\" must be texts.");
                  // The store is updated first, and the event is built from the record it returns.
                  auto vm = self->m_state.fleet.update_status(*id, *status, system_clock::now());
                  if (!vm) return vm_not_found();
                  auto n = self->publish(vm_status_changed_event, vm_status_changed(*vm));
                  return json_response(http::status::ok,
                                       {{"delivered", n}, {"event", vm_status_changed(*vm)}});
                })},
      {http::verb::post, "/__test/hub/break",
       kit.open(reads::body,
                [self](const route_call& c) {
                  const auto& b = c.body;
                  auto id = text_member(b, "virtualMachineId");
                  auto kind = text_member(b, "kind");
                  if (!id || !kind || (*kind != "Started" && *kind != "Ended"))
                    return bad_request("\"virtualMachineId\" must be a text and \"kind\" Started or Ended.");
                  auto vm = find_vm(self->m_state, *id);
                  if (!vm) return vm.error();
                  auto now = system_clock::now();
                  std::optional<break_change> change;
                  if (*kind == "Started") {
                    auto planned =
                        member_whole(b, "plannedDurationSeconds", {1, 86400},
                                     "\"plannedDurationSeconds\" must be a whole number from 1 to 86400.");
                    if (!planned) return planned.error();
                    auto ago = member_whole(b, "startedSecondsAgo", {0, 86400},
                                            "\"startedSecondsAgo\" must be a whole number from 0 to 86400.");
                    if (!ago) return ago.error();
                    // plannedDurationSeconds defaults to 600 and startedSecondsAgo to 0 when
                    // absent. For example, startedSecondsAgo 120 starts the break two minutes
                    // before now.
                    change = self->m_breaks.start(*id, vm->employee_name, now - seconds{ago->value_or(0)},
                                                  static_cast<std::int64_t>(planned->value_or(600)));
                    if (!change)
                      return error_response(http::status::conflict, "That employee is already on a break.",
                                            "conflict");
                  } else {
                    change = self->m_breaks.end(*id, now);
                    if (!change)
                      return error_response(http::status::conflict, "That employee is not on a break.",
                                            "conflict");
                  }
                  // Only a change the break book accepted is published.
                  auto n = self->publish(break_changed_event, to_json(*change));
                  return json_response(http::status::ok, {{"delivered", n}, {"event", to_json(*change)}});
                })},
      {http::verb::post, "/__test/hub/drop",
       kit.open(reads::nothing,
                [self](const route_call&) {
                  return json_response(http::status::ok, {{"dropped", self->m_hub->drop_all()}});
                })},
      {http::verb::post, "/__test/hub/refuse",
       kit.open(reads::body,
                [self](const route_call& c) {
                  auto s = required_whole(c.body, "seconds", {0, 3600},
                                          "\"seconds\" must be a whole number from 0 to 3600.");
                  if (!s) return s.error();
                  // seconds 0 sets the end of the window to the current moment.
                  self->m_hub->refuse_until(steady_clock::now() + seconds{*s});
                  return no_content();
                })},
      {http::verb::post, "/__test/hub/simulation",
       kit.open(reads::body,
                [self](const route_call& c) {
                  auto on = c.body.find("on");
                  if (on == c.body.end() || !on->is_boolean())
                    return bad_request("\"on\" must be true or false.");
                  // "on" is inverted into the pause flag: false pauses, true resumes.
                  self->pause_simulation(!on->get<bool>());
                  return no_content();
                })},
      {http::verb::get, "/__test/hub/connections",
       kit.open(reads::nothing,
                [self](const route_call&) {
                  // Reports all connections and, separately, the members of the status group.
                  return json_response(http::status::ok,
                                       {{"connections", self->m_hub->connection_count()},
                                        {"statusConnections", self->m_hub->group_size(hub_status_group)}});
                })},
  };
}

std::shared_ptr<hub_service> register_hub(server_context& ctx, service_state& state, net::io_context& ioc,
                                          hub_options options, bool test_control) {
  auto hub = std::make_shared<hub_service>(ioc, state, options);
  add_family(ctx, hub->routes(), test_control);
  add_family(ctx, employee_break_routes(hub), test_control);
  // The WebSocket handler holds a strong reference, so the service lives as long as the server's
  // handler table keeps it.
  ctx.websocket_handlers[std::string{hub_path}] = [hub](beast::tcp_stream&& stream, request&& req) {
    hub->accept_upgrade(std::move(stream), std::move(req));
  };
  // The state's hooks hold weak pointers, so the state never keeps the service alive, and once it
  // is gone they do nothing.
  state.reset_hooks.push_back([weak = std::weak_ptr<hub_service>(hub)] {
    if (auto h = weak.lock()) h->reset();
  });
  // A deleted machine's breaks go with it.
  state.machine_forgetting.on_forget([weak = std::weak_ptr<hub_service>(hub)](const std::string& vm_id) {
    if (auto h = weak.lock()) h->breaks().forget(vm_id);
  });
  // Calls that change a machine's state (a forced disconnect) tell the status connections.
  state.status_publisher = [weak = std::weak_ptr<hub_service>(hub)](const vm_record& vm) {
    if (auto h = weak.lock()) h->publish(vm_status_changed_event, vm_status_changed(vm));
  };
  // Started last, once every route, handler and hook is in place.
  hub->start();
  return hub;
}

}  // namespace vt::demo
