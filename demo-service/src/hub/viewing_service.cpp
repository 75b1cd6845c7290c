/*
 * Issues viewing sessions and carries each one to its end. issue stores a session with only its
 * token's hash, opens it at the agent with an outbox that posts the agent's replies back onto the
 * strand, and arms its deadline. Deadline timers, relay state and the employee's pending acts sit
 * in maps touched only by handlers posted to m_strand. end and stop both lead to finish, which
 * tells the console when asked, closes the agent's side, audits, ends any call and then clears
 * that strand state. Test controls can delay or drop the agent's answer, or hold it back until its
 * first candidate.
 */
#include "hub/viewing_service.hpp"
#include "state/employee_consent.hpp"

#include "auth/crypto.hpp"
#include "state/random_ids.hpp"

namespace vt::demo {
namespace net = boost::asio;
using json = nlohmann::json;
using steady = std::chrono::steady_clock;

namespace {

// The agent's replies, posted onto the service's strand; a session that ended
// meanwhile makes them no-ops there.
class session_outbox : public agent_outbox {
public:
  // Each outbox is bound to one session id, which it adds to every reply it posts.
  session_outbox(std::weak_ptr<viewing_service> service, viewing_service::strand strand, std::string sid)
      : m_service(std::move(service)), m_strand(std::move(strand)), m_sid(std::move(sid)) {}

  void answer(std::string sdp) override {
    post([sdp = std::move(sdp)](viewing_service& s, const std::string& sid) mutable {
      s.relay_answer(sid, std::move(sdp));
    });
  }
  void ice_candidate(json candidate) override {
    post([candidate = std::move(candidate)](viewing_service& s, const std::string& sid) mutable {
      s.relay_candidate(sid, std::move(candidate));
    });
  }
  void ended(std::string reason) override {
    post([reason = std::move(reason)](viewing_service& s, const std::string& sid) {
      s.agent_ended(sid, reason);
    });
  }

private:
  template <class F> void post(F f) {
    net::post(m_strand, [weak = m_service, sid = m_sid, f = std::move(f)]() mutable {
      // Replies posted after the service is destroyed are dropped here.
      if (auto s = weak.lock()) f(*s, sid);
    });
  }

  std::weak_ptr<viewing_service> m_service;
  viewing_service::strand m_strand;
  std::string m_sid;
};

agent_session_spec spec_of(const viewing_session& s, const ticket_order& order) {
  agent_session_spec spec;
  spec.session_id = s.id;
  spec.machine_id = s.vm_id;
  spec.machine_name = s.machine_name;
  spec.display_id = s.display_id;
  spec.display_index = s.display_index;
  // The chosen display's size, else the first display's; the agent's own default without any.
  const vm_display* shown = order.display ? &*order.display : nullptr;
  // Without a chosen display the machine's first listed display is used, e.g. displays 1920x1080
  // then 1280x720 give 1920x1080.
  if (!shown && order.vm.displays && !order.vm.displays->empty()) shown = &order.vm.displays->front();
  // A size with a zero or negative side is ignored like a missing display.
  if (shown && shown->width > 0 && shown->height > 0) {
    spec.source_width = shown->width;
    spec.source_height = shown->height;
  }
  spec.max_width = s.quality.max_width;
  spec.max_height = s.quality.max_height;
  spec.target_fps = s.quality.target_fps;
  spec.audio_permitted = s.permissions.audio;
  spec.remote_control_permitted = s.permissions.remote_control;
  return spec;
}
}  // namespace

json to_json(const stream_quality& q) {
  return json{{"profile", q.profile},
              {"maxWidth", q.max_width},
              {"maxHeight", q.max_height},
              {"targetFps", q.target_fps}};
}

json to_json(const stream_ticket& t) {
  const auto& s = t.session;
  json out{{"viewingSessionId", s.id},
           {"token", t.token},
           {"audioPermitted", s.permissions.audio},
           {"remoteControlPermitted", s.permissions.remote_control},
           {"twoWayChat", s.permissions.two_way_chat},
           {"microphonePermitted", s.permissions.microphone},
           {"appliedQuality", to_json(s.quality)}};
  // iceServers is left out entirely when the store has none.
  if (t.ice_servers) out["iceServers"] = *t.ice_servers;
  return out;
}

viewing_service::viewing_service(net::io_context& ioc, service_state& state, std::shared_ptr<hub_state> hub,
                                 std::shared_ptr<viewing_agent> agent)
    : m_state(state), m_hub(std::move(hub)), m_agent(std::move(agent)), m_strand(net::make_strand(ioc)) {}

stream_ticket viewing_service::issue(const ticket_order& order) {
  viewing_session draft;
  draft.id = random_uuid();
  draft.owner = order.owner;
  draft.owner_address = order.owner_address;
  draft.vm_id = order.vm.id;
  draft.machine_name = order.vm.name;
  if (order.display) {
    draft.display_id = order.display->id;
    draft.display_index = order.display->display_index;
  }
  draft.quality = order.quality;
  // Test control sets the flags per machine; the machine's employee narrows them to what
  // they consented to (a machine without an account has no one to ask).
  draft.permissions = store().permissions_of(order.vm.id);
  // When the account id names no known employee, the machine's flags stand unnarrowed.
  if (order.vm.employee_account_id)
    if (auto employee = m_state.accounts.find_employee(*order.vm.employee_account_id))
      draft.permissions = narrowed_by_consent(draft.permissions, *employee);
  draft.created = std::chrono::system_clock::now();
  // The plain token leaves only in the returned ticket; the session keeps its SHA-256 hex, which
  // JoinViewingSession compares against.
  auto token = random_token(32);
  draft.token_hash = sha256_hex(token);

  auto issued = store().issue(std::move(draft), steady::now());
  const auto& s = issued.session;
  audit(s, "StreamRequested", "Success", std::nullopt);
  audit(s, "StreamAuthorized", "Success",
        "quality=" + s.quality.profile + (s.display_id.empty() ? "" : "; display=" + s.display_id));
  // The outbox captures only a weak reference, so the agent holding it does not keep the service
  // alive.
  if (m_agent)
    m_agent->open(spec_of(s, order), std::make_shared<session_outbox>(weak_from_this(), m_strand, s.id));
  // arm posts to the strand, so the timer exists only once that handler runs.
  if (s.ends_at) arm(s.id, *s.ends_at);
  // Sessions the new one replaced are re-armed, since the replacement may have given them a
  // deadline.
  for (const auto& older : issued.replaced)
    if (auto o = store().find(older); o && o->ends_at) arm(older, *o->ends_at);
  return {s, std::move(token), store().ice_servers()};
}

viewing_store::stop_result viewing_service::stop(const std::string& sid, const std::string& subject,
                                                 const std::string& reason) {
  auto outcome = store().stop(sid, subject, reason);
  // The console that stops a session has left it already: no "SessionEnded" for it.
  if (outcome.ended) finish(*outcome.ended, false);
  return outcome.result;
}

bool viewing_service::end(const std::string& sid, const std::string& reason) {
  auto e = store().end(sid, reason);
  if (!e) return false;
  finish(*e, true);
  return true;
}

void viewing_service::finish(const ended_session& e, bool notify) {
  const auto& s = e.session;
  // notify is false for stop, whose console has left; end passes true.
  if (notify && e.connection_id) m_hub->send_to(*e.connection_id, "SessionEnded", json::array());
  if (m_agent) m_agent->close(s.id);
  audit(s, "StreamStopped", "Success", "reason=" + s.stop_reason.value_or(""));
  // A call still in progress is ended by the desk and audited with how it ended.
  if (auto how = m_desk.session_ended(s.id)) call_ended(s.id, *how);
  // The strand-only maps are cleared from a posted handler; cancelled timers then complete with an
  // error, so neither on_deadline nor an employee act runs for this session.
  net::post(m_strand, [weak = weak_from_this(), sid = s.id] {
    auto self = weak.lock();
    if (!self) return;
    if (auto it = self->m_timers.find(sid); it != self->m_timers.end()) {
      it->second->cancel();
      self->m_timers.erase(it);
    }
    self->m_relay.erase(sid);
    if (auto it = self->m_employee_timers.find(sid); it != self->m_employee_timers.end()) {
      for (auto& t : it->second) t->cancel();
      self->m_employee_timers.erase(it);
    }
  });
}

void viewing_service::quality_changed(const viewing_session& s) {
  if (m_agent) m_agent->change_quality(s.id, s.quality.max_width, s.quality.max_height, s.quality.target_fps);
}

void viewing_service::arm(const std::string& sid, viewing_session::time_point when) {
  net::post(m_strand, [weak = weak_from_this(), sid, when] {
    auto self = weak.lock();
    if (!self) return;
    // A session has at most one deadline timer: re-arming cancels the old one, whose handler then
    // sees an error and does nothing.
    auto& slot = self->m_timers[sid];
    if (slot) slot->cancel();
    slot = std::make_shared<net::steady_timer>(self->m_strand, when);
    // The timer captured in its own handler stays alive even after its slot is replaced.
    slot->async_wait([weak, sid, timer = slot](boost::system::error_code ec) {
      if (ec) return;
      if (auto s = weak.lock()) s->on_deadline(sid);
    });
  });
}

void viewing_service::on_deadline(const std::string& sid) {
  // due decides whether the session has really run out, returning the reason to end it with.
  if (auto reason = store().due(sid, steady::now())) {
    end(sid, *reason);
    return;
  }
  // A deadline moved (a rejoin cleared one, a replacement set another): wait for the one left.
  if (auto s = store().find(sid); s && s->live() && s->ends_at) arm(sid, *s->ends_at);
}

void viewing_service::connection_left(const std::string& connection_id) {
  // Losing a connection may start a grace deadline, which is armed here.
  if (auto s = store().connection_left(connection_id, steady::now()); s && s->ends_at)
    arm(s->id, *s->ends_at);
}

void viewing_service::relay_answer(const std::string& sid, std::string sdp) {
  auto c = controls();
  if (c.drop) return;
  auto deliver = [weak = weak_from_this(), sid, after = c.after_candidates](std::string answer) {
    auto self = weak.lock();
    if (!self) return;
    auto& relay = self->m_relay[sid];
    // With after_candidates set and no candidate sent yet, the answer is parked; relay_candidate
    // sends it right after the first candidate. A second parked answer replaces the first.
    if (after && relay.candidates_sent == 0) {
      relay.held_answer = std::move(answer);
      return;
    }
    self->send_answer(sid, answer);
  };
  // The controls are read once, when the answer arrives, so later changes do not affect an answer
  // already waiting.
  if (c.delay.count() <= 0) return deliver(std::move(sdp));
  // Kept alive only by the copy in its handler; send_answer checks the session is live when it
  // finally sends.
  auto timer = std::make_shared<net::steady_timer>(m_strand, c.delay);
  timer->async_wait([timer, deliver, sdp = std::move(sdp)](boost::system::error_code ec) mutable {
    if (!ec) deliver(std::move(sdp));
  });
}

void viewing_service::send_answer(const std::string& sid, const std::string& sdp) {
  auto s = store().find(sid);
  if (s && s->live() && s->connection_id) m_hub->send_to(*s->connection_id, "Answer", json::array({sdp}));
}

void viewing_service::relay_candidate(const std::string& sid, json candidate) {
  auto s = store().find(sid);
  if (!s || !s->live() || !s->connection_id) return;
  // The candidate is sent as its JSON text, the same form the console sends candidates in.
  m_hub->send_to(*s->connection_id, "IceCandidate", json::array({candidate.dump()}));
  auto& relay = m_relay[sid];
  // Counted after sending, so a held answer always follows the first candidate, never precedes it.
  ++relay.candidates_sent;
  if (relay.held_answer) {
    auto answer = std::move(*relay.held_answer);
    relay.held_answer.reset();
    send_answer(sid, answer);
  }
}

void viewing_service::agent_ended(const std::string& sid, const std::string& reason) {
  // An empty reason gives "AgentEnded"; "timeout" gives "AgentEnded: timeout".
  end(sid, reason.empty() ? "AgentEnded" : "AgentEnded: " + reason);
}

answer_controls viewing_service::controls() const {
  // A copy is taken under the mutex, so a caller works with one consistent set even if
  // set_controls runs meanwhile.
  std::lock_guard lock{m_controls_mutex};
  return m_controls;
}

void viewing_service::set_controls(answer_controls c) {
  std::lock_guard lock{m_controls_mutex};
  m_controls = c;
}

bool viewing_service::drop_connection(const std::string& sid) {
  auto s = store().find(sid);
  // True only when a live session's bound connection was actually aborted by the hub.
  return s && s->live() && s->connection_id && m_hub->abort(*s->connection_id);
}

std::size_t viewing_service::drop_all_connections() {
  std::size_t n = 0;
  // Counts only the connections the hub reports as aborted.
  for (const auto& c : store().live_connections()) n += m_hub->abort(c) ? 1 : 0;
  return n;
}

void viewing_service::reset() {
  // The agent's sessions are closed while the store can still tell which are live.
  if (m_agent)
    for (const auto& s : store().all())
      if (s.live()) m_agent->close(s.id);
  store().reset();
  m_desk.reset();
  set_controls({});
  // The strand-only maps are cleared on the strand; cancelled timers complete with an error and do
  // nothing.
  net::post(m_strand, [weak = weak_from_this()] {
    auto self = weak.lock();
    if (!self) return;
    for (auto& [_, t] : self->m_timers) t->cancel();
    self->m_timers.clear();
    self->m_relay.clear();
    for (auto& [_, list] : self->m_employee_timers)
      for (auto& t : list) t->cancel();
    self->m_employee_timers.clear();
  });
}

void viewing_service::forget_machine(const std::string& vm_id) {
  // Each live session on the machine goes through end, so its console gets SessionEnded.
  for (const auto& sid : store().live_on(vm_id)) end(sid, "MachineDeleted");
}

void viewing_service::audit(const viewing_session& s, std::string type, std::string result,
                            std::optional<std::string> metadata) {
  audit_event e;
  e.when = std::chrono::system_clock::now();
  e.event_type = std::move(type);
  e.actor_id = s.owner;
  e.vm_id = s.vm_id;
  // An empty owner address leaves the audit event without a source address.
  if (!s.owner_address.empty()) e.source_address = s.owner_address;
  e.result = std::move(result);
  e.metadata = std::move(metadata);
  m_state.audit.append(std::move(e));
}

std::shared_ptr<viewing_service> register_viewing(server_context& ctx, service_state& state,
                                                  net::io_context& ioc, std::shared_ptr<hub_state> hub,
                                                  hub_method_table& methods,
                                                  std::shared_ptr<viewing_agent> agent, bool test_control) {
  auto viewing = std::make_shared<viewing_service>(ioc, state, hub, std::move(agent));
  viewing->add_hub_methods(methods);
  // Each hook registered below holds only a weak reference, so the hub and service state do not
  // keep the service alive.
  std::weak_ptr<viewing_service> weak = viewing;
  hub->on_leave([weak](const std::string& connection_id) {
    if (auto v = weak.lock()) v->connection_left(connection_id);
  });
  add_family(ctx, viewing_routes(viewing), test_control);
  state.reset_hooks.push_back([weak] {
    if (auto v = weak.lock()) v->reset();
  });
  state.machine_forgetting.on_forget([weak](const std::string& vm_id) {
    if (auto v = weak.lock()) v->forget_machine(vm_id);
  });
  return viewing;
}
}  // namespace vt::demo
