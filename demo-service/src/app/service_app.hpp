#pragma once
// Builds the shared state, the route tables and the server context, binds the
// listener and runs the I/O threads. This is the one place where route families
// and WebSocket handlers are registered.
#include "app/service_options.hpp"
#include "server/server_context.hpp"
#include "state/service_state.hpp"

#include <memory>
#include <thread>
#include <vector>

namespace vt::demo {
class listener;

class service_app {
public:
  service_app(service_options options, service_settings settings);
  ~service_app();

  // Binds and starts accepting; returns the bound port (useful with --port 0).
  unsigned short start();
  // Runs the I/O threads until stop() or SIGINT/SIGTERM (when handle_signals).
  void run(bool handle_signals);
  void stop();

  net::io_context& io() { return m_ioc; }
  server_context& context() { return m_ctx; }
  service_state& state() { return *m_state; }
  const service_options& options() const { return m_options; }
  std::string own_origin() const;

private:
  void register_routes();
  void register_extensions();

  service_options m_options;
  net::io_context m_ioc;
  std::unique_ptr<service_state> m_state;
  server_context m_ctx;
  std::shared_ptr<listener> m_listener;
  net::signal_set m_signals;
  unsigned short m_port = 0;
};
}  // namespace vt::demo
