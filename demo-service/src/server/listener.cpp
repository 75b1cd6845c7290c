#include "server/listener.hpp"

#include "server/http_session.hpp"

#include <iostream>

namespace vt::demo {

listener::listener(net::io_context& ioc, const server_context& ctx, net::ip::tcp::endpoint endpoint)
    : m_ioc(ioc), m_ctx(ctx), m_acceptor(net::make_strand(ioc)) {
  m_acceptor.open(endpoint.protocol());
  m_acceptor.set_option(net::socket_base::reuse_address(true));
  m_acceptor.bind(endpoint);  // throws with a clear message when the port is taken
  m_acceptor.listen(net::socket_base::max_listen_connections);
}

void listener::run() { do_accept(); }

void listener::stop() {
  net::post(m_acceptor.get_executor(), [self = shared_from_this()] {
    beast::error_code ec;
    self->m_acceptor.close(ec);
  });
}

void listener::do_accept() {
  m_acceptor.async_accept(net::make_strand(m_ioc),
                          beast::bind_front_handler(&listener::on_accept, shared_from_this()));
}

void listener::on_accept(beast::error_code ec, net::ip::tcp::socket socket) {
  if (ec == net::error::operation_aborted) return;
  if (ec) {
    // Out of descriptors and the like: keep accepting.
    std::cerr << "accept: " << ec.message() << "\n";
  } else {
    // Answers and hub messages are small and each waits on the last: Nagle's algorithm would
    // hold one back for the peer's delayed acknowledgement.
    beast::error_code nodelay_ec;
    socket.set_option(net::ip::tcp::no_delay(true), nodelay_ec);
    std::make_shared<http_session>(std::move(socket), m_ctx)->run();
  }
  if (m_acceptor.is_open()) do_accept();
}
}  // namespace vt::demo
