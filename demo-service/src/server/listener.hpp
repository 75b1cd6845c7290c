#pragma once
#include "server/server_context.hpp"

#include <memory>

namespace vt::demo {

// Accepts connections and starts one http_session per socket, each on its own strand.
class listener : public std::enable_shared_from_this<listener> {
public:
  listener(net::io_context& ioc, const server_context& ctx, net::ip::tcp::endpoint endpoint);
  void run();
  void stop();
  net::ip::tcp::endpoint local_endpoint() const { return m_acceptor.local_endpoint(); }

private:
  void do_accept();
  void on_accept(beast::error_code ec, net::ip::tcp::socket socket);

  net::io_context& m_ioc;
  const server_context& m_ctx;
  net::ip::tcp::acceptor m_acceptor;
};
}  // namespace vt::demo
