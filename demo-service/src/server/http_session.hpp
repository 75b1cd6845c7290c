#pragma once
#include "server/server_context.hpp"

#include <deque>
#include <memory>
#include <optional>

namespace vt::demo {

// One HTTP/1.1 connection: keep-alive, a body limit, a read timeout, and a short
// queue of answers so writes never overlap. A WebSocket upgrade for a registered
// path hands the stream to that path's handler.
class http_session : public std::enable_shared_from_this<http_session> {
public:
  http_session(net::ip::tcp::socket&& socket, const server_context& ctx);
  void run();

private:
  void do_read();
  void on_read(beast::error_code ec, std::size_t bytes);
  void queue_write(response res, bool close_after);
  void do_write();
  void on_write(bool close, beast::error_code ec, std::size_t bytes);
  void do_close();
  void fail(beast::error_code ec, const char* what);
  bool handle_upgrade(request& req);

  static constexpr std::size_t queue_limit = 8;

  beast::tcp_stream m_stream;
  beast::flat_buffer m_buffer;
  const server_context& m_ctx;
  std::optional<http::request_parser<http::string_body>> m_parser;
  struct pending {
    response res;
    bool close_after;
  };
  std::deque<pending> m_queue;
  std::string m_remote;
  net::steady_timer m_delay;
  bool m_reading = false;
  bool m_waiting = false;  // an answer is held back by injected latency
  bool m_closing = false;
};
}  // namespace vt::demo
