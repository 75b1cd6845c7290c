#pragma once
// The service's side of live views: it issues tickets, binds viewing connections,
// relays the signalling between a console and the machine's agent, and ends
// sessions (on a stop call, when a grace period runs out, when the agent goes,
// when the machine is deleted). Everything the agent sends back is posted onto the
// service's strand before it touches the hub; the grace timers run there too.
#include "agent/viewing_agent.hpp"
#include "hub/employee_desk.hpp"
#include "hub/hub_methods.hpp"
#include "hub/hub_state.hpp"
#include "routes/kit/route_family.hpp"
#include "server/server_context.hpp"
#include "state/service_state.hpp"

#include <boost/asio.hpp>

#include <chrono>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace vt::demo {

// What a ticket is asked for, already checked by the route.
struct ticket_order {
  std::string owner;
  std::string owner_address;
  vm_record vm;
  std::optional<vm_display> display;
  stream_quality quality;
};

struct stream_ticket {
  viewing_session session;
  std::string token;
  std::optional<nlohmann::json> ice_servers;
};
nlohmann::json to_json(const stream_ticket& t);
nlohmann::json to_json(const stream_quality& q);

// How the relay holds back the agent's answer, for tests of the console's patience.
struct answer_controls {
  std::chrono::milliseconds delay{0};
  bool drop = false;
  bool after_candidates = false;  // send it only once the agent's first candidate went out
};

class viewing_service : public std::enable_shared_from_this<viewing_service> {
public:
  using strand = boost::asio::strand<boost::asio::io_context::executor_type>;

  viewing_service(boost::asio::io_context& ioc, service_state& state, std::shared_ptr<hub_state> hub,
                  std::shared_ptr<viewing_agent> agent);

  bool has_agent() const { return m_agent != nullptr; }
  viewing_agent* agent() const { return m_agent.get(); }
  viewing_store& store() { return m_state.viewing; }
  service_state& state() { return m_state; }

  // A new session for the order: stored, audited, opened at the agent, timed.
  stream_ticket issue(const ticket_order& order);
  // The owner's stop call (the store's verdict; the first one ends the session).
  viewing_store::stop_result stop(const std::string& sid, const std::string& subject,
                                  const std::string& reason);
  // The service ends a session itself: "SessionEnded" to its connection, agent closed, audited.
  bool end(const std::string& sid, const std::string& reason);
  // Quality of a live session; the agent follows.
  void quality_changed(const viewing_session& s);

  // The hub's viewing methods: join, rejoin, offer and the console's candidates.
  void add_hub_methods(hub_method_table& table);
  // The live session `c`'s connection joined, named by its first argument (all texts).
  std::expected<viewing_session, hub_method_error> joined(const hub_call& c) const;
  void connection_left(const std::string& connection_id);

  // What the agent's outbox calls become, on the strand.
  void relay_answer(const std::string& sid, std::string sdp);
  void relay_candidate(const std::string& sid, nlohmann::json candidate);
  void agent_ended(const std::string& sid, const std::string& reason);

  answer_controls controls() const;
  void set_controls(answer_controls c);
  bool drop_connection(const std::string& sid);
  std::size_t drop_all_connections();

  void reset();
  void forget_machine(const std::string& vm_id);

  // The scripted employee at the other end of each session's chat and voice call.
  employee_desk& desk() { return m_desk; }
  // The employee writes to a live session's console; false when it is not live.
  bool employee_says(const std::string& sid, const std::string& text);
  // The employee acts on a live session's call; the desk's refusal when the call is
  // not in the state the act needs. `only_call`: a scripted act for that call only.
  std::expected<void, std::string> employee_call(const std::string& sid, employee_call_action action,
                                                 std::optional<std::size_t> only_call = std::nullopt);

private:
  struct relay_state {
    std::size_t candidates_sent = 0;
    std::optional<std::string> held_answer;
  };
  void arm(const std::string& sid, viewing_session::time_point when);
  void on_deadline(const std::string& sid);
  void finish(const ended_session& e, bool notify);
  void send_answer(const std::string& sid, const std::string& sdp);
  void audit(const viewing_session& s, std::string type, std::string result,
             std::optional<std::string> metadata);
  void add_conversation_methods(hub_method_table& table);
  // Runs `act` on the strand after `delay` (at once: still after the current call
  // completes); a session's pending acts are dropped when it ends.
  void later(const std::string& sid, std::chrono::milliseconds delay,
             std::function<void(viewing_service&)> act);
  void to_console(const viewing_session& s, std::string_view target, const nlohmann::json& arguments);
  void call_ended(const std::string& sid, const std::string& how);

  service_state& m_state;
  std::shared_ptr<hub_state> m_hub;
  std::shared_ptr<viewing_agent> m_agent;
  strand m_strand;
  mutable std::mutex m_controls_mutex;
  answer_controls m_controls;
  // Only on the strand:
  std::map<std::string, std::shared_ptr<boost::asio::steady_timer>> m_timers;
  std::map<std::string, relay_state> m_relay;
  std::map<std::string, std::vector<std::shared_ptr<boost::asio::steady_timer>>> m_employee_timers;
  employee_desk m_desk;
};

route_family viewing_routes(const std::shared_ptr<viewing_service>& viewing);
route_table viewing_test_control(const std::shared_ptr<viewing_service>& viewing);
/** What test control answers for a session that is not live. */
response no_live_session();
route_table employee_test_control(const std::shared_ptr<viewing_service>& viewing);

// Creates the viewing service on the hub (nullptr agent: tickets answer 503) and
// registers its routes, hub methods, reset hook and machine cascade.
std::shared_ptr<viewing_service> register_viewing(server_context& ctx, service_state& state,
                                                  boost::asio::io_context& ioc,
                                                  std::shared_ptr<hub_state> hub, hub_method_table& methods,
                                                  std::shared_ptr<viewing_agent> agent, bool test_control);
}  // namespace vt::demo
