#include "app/service_app.hpp"

#include "routes/route_tables.hpp"
#include "server/listener.hpp"

#include <iostream>

#ifdef VT_DEMO_HAS_HUB
#include "hub/hub_service.hpp"
#include "hub/viewing_service.hpp"
#endif
#ifdef VT_DEMO_HAS_AGENT
#include "agent/machine_agents.hpp"
#endif
#ifdef VT_DEMO_HAS_MEDIA
#include "media/media_service.hpp"
#include "media/retention_service.hpp"
#endif

namespace vt::demo {
namespace {
state_config make_state_config(const service_options& o) {
  state_config c;
  c.seed = o.seed;
  c.fleet_size = o.fleet_size;
  c.access_token_lifetime = o.access_token_lifetime;
  c.refresh_token_lifetime = o.refresh_token_lifetime;
  return c;
}
}  // namespace

service_app::service_app(service_options options, service_settings settings)
    : m_options(std::move(options)),
      m_ioc(m_options.threads),
      m_state(std::make_unique<service_state>(std::move(settings), make_state_config(m_options))),
      m_signals(m_ioc) {
  m_ctx.ui_dir = m_options.ui_dir;
  if (m_options.test_control) m_ctx.test_control = &m_state->test_control;
}

service_app::~service_app() { stop(); }

std::string service_app::own_origin() const {
  auto host = m_options.address == "0.0.0.0" || m_options.address == "::" ? std::string{"127.0.0.1"}
                                                                          : m_options.address;
  if (host.find(':') != std::string::npos) host = "[" + host + "]";
  return "http://" + host + ":" + std::to_string(m_port);
}

unsigned short service_app::start() {
  auto address = net::ip::make_address(m_options.address);
  m_listener = std::make_shared<listener>(m_ioc, m_ctx, net::ip::tcp::endpoint{address, m_options.port});
  m_port = m_listener->local_endpoint().port();

  // The origins are known only now that the port is bound.
  if (m_options.origins.empty()) {
    m_ctx.cors.admit(own_origin());
    m_ctx.cors.admit("http://localhost:" + std::to_string(m_port));
    m_ctx.cors.admit("varnelteam://localhost");
  } else {
    m_ctx.cors.admit(own_origin());
    for (const auto& o : m_options.origins) m_ctx.cors.admit(o);
  }
  register_routes();
  register_extensions();
  m_listener->run();
  return m_port;
}

void service_app::register_routes() {
  register_core_routes(m_ctx, *m_state, own_origin(), m_options.test_control);
}

// Other parts of the stand-in plug in here as the core families do: a family
// (add_family: its routes and test-control routes), WebSocket handlers
// (m_ctx.websocket_handlers["/path"]), and the hooks their stores keep with the
// shared state (m_state->reset_hooks, m_state->machine_forgetting).
void service_app::register_extensions() {
#ifdef VT_DEMO_HAS_HUB
  // The hub: negotiation, /api/breaks/summary, the /hubs/monitor WebSocket, its
  // test-control routes and reset hook, and the simulation timer.
  auto hub = register_hub(m_ctx, *m_state, m_ioc, hub_options{m_options.seed, m_options.simulate},
                          m_options.test_control);
  // Live views: tickets, viewing sessions and their hub methods, answered by the machines'
  // agents in-process. A build without them answers that the agent is not reachable.
#ifdef VT_DEMO_HAS_AGENT
  std::shared_ptr<viewing_agent> agents = make_machine_agents();
#else
  std::shared_ptr<viewing_agent> agents;
#endif
  register_viewing(m_ctx, *m_state, m_ioc, hub->shared_state(), hub->methods(), std::move(agents),
                   m_options.test_control);
#endif
#ifdef VT_DEMO_HAS_MEDIA
  // The media archive: pending media, downloads, receipts, status, clearing one
  // workstation, its test-control routes and reset hook.
  auto media = media::start_media(*m_state);
  add_family(m_ctx, media::media_routes(media), m_options.test_control);
  // Retention over the same store: policies and their cleanup, bulk deletions and jobs.
  add_family(m_ctx, media::retention_routes(media::start_retention(media)), m_options.test_control);
#endif
}

void service_app::run(bool handle_signals) {
  if (handle_signals) {
    m_signals.add(SIGINT);
    m_signals.add(SIGTERM);
    m_signals.async_wait([this](beast::error_code ec, int) {
      if (!ec) stop();
    });
  }
  std::vector<std::thread> extra;
  for (int i = 1; i < m_options.threads; ++i) extra.emplace_back([this] { m_ioc.run(); });
  m_ioc.run();
  for (auto& t : extra) t.join();
}

void service_app::stop() {
  if (m_listener) m_listener->stop();
  m_ioc.stop();
}
}  // namespace vt::demo
