#pragma once
// The hub as the stand-in serves it: negotiation and break-summary routes, the
// WebSocket handler for "/hubs/monitor", the test-control additions, and the
// simulation timer. `register_hub` is all the service's registration site calls.
#include "hub/break_book.hpp"
#include "hub/hub_methods.hpp"
#include "hub/hub_simulation.hpp"
#include "hub/hub_state.hpp"

#include "http/router.hpp"
#include "routes/kit/route_family.hpp"
#include "server/server_context.hpp"
#include "state/service_state.hpp"
#include "state/utc_text.hpp"

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vt::demo {

inline constexpr std::string_view hub_path = "/hubs/monitor";

struct hub_options {
  std::uint64_t seed = 20240611;
  bool simulate = true;
  std::chrono::milliseconds simulation_tick{1000};
};

class hub_service : public std::enable_shared_from_this<hub_service> {
public:
  hub_service(net::io_context& ioc, service_state& state, hub_options options);

  // Negotiation and the break summary, and as test control: push an event, drop
  // connections, refuse connections.
  route_family routes();
  // Takes over a WebSocket upgrade for the hub's path.
  void accept_upgrade(beast::tcp_stream&& stream, request&& req);

  // Sends one event to every administrator's status connection; returns how many got it.
  std::size_t publish(std::string_view event, const nlohmann::json& argument);

  // Starts the simulation timer (when enabled) and seeds today's breaks.
  void start();
  void stop();
  // Back to the seed: breaks and simulation start over (the fleet resets itself).
  void reset();
  // Holds the simulation still (tests that assert on fleet-wide figures) or lets it run again.
  void pause_simulation(bool paused) { m_paused = paused; }

  hub_state& state() { return *m_hub; }
  const std::shared_ptr<hub_state>& shared_state() const { return m_hub; }
  hub_method_table& methods() { return *m_methods; }
  break_book& breaks() { return m_breaks; }
  service_state& service() { return m_state; }

private:
  route_table test_control_routes();
  void schedule_tick();

  service_state& m_state;
  hub_options m_options;
  std::shared_ptr<hub_state> m_hub;
  std::shared_ptr<hub_method_table> m_methods;
  break_book m_breaks;
  net::strand<net::io_context::executor_type> m_strand;
  net::steady_timer m_timer;
  std::mutex m_sim_mutex;  // the simulation runs on the timer; reset comes from a route
  hub_simulation m_sim;
  bool m_running = false;
  std::atomic<bool> m_paused{false};
};

// The employee portal's breaks: the current one, start and end.
route_family employee_break_routes(const std::shared_ptr<hub_service>& hub);

// Creates the hub and registers its routes, WebSocket handler and reset hook.
std::shared_ptr<hub_service> register_hub(server_context& ctx, service_state& state, net::io_context& ioc,
                                          hub_options options, bool test_control);

}  // namespace vt::demo
