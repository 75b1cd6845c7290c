/*
 * Drives one connection through a read, dispatch and write loop on its strand. do_read arms a
 * fresh parser and timeout, and on_read turns parse errors into final answers or hands the request
 * to dispatch or a WebSocket handler. queue_write and on_write serialize answers so that only the
 * front of m_queue is ever being written. Three flags coordinate the loop: m_reading blocks a
 * second read, m_waiting stops reads while an injected delay holds an answer, and m_closing stops
 * reads once a closing answer is queued. Every async handler keeps the session alive through
 * shared_from_this.
 */
#include "server/http_session.hpp"

#include "http/json_response.hpp"
#include "http/url.hpp"

#include <boost/beast/websocket.hpp>

namespace vt::demo {

http_session::http_session(net::ip::tcp::socket&& socket, const server_context& ctx)
    : m_stream(std::move(socket)), m_ctx(ctx), m_delay(m_stream.get_executor()) {
  beast::error_code ec;
  auto ep = m_stream.socket().remote_endpoint(ec);
  // When the peer address cannot be read, "unknown" is recorded instead of failing the
  // constructor.
  m_remote = ec ? std::string{"unknown"} : ep.address().to_string();
}

void http_session::run() {
  // Starts the first read on the stream's executor, so all of the session's work runs there.
  net::dispatch(m_stream.get_executor(),
                beast::bind_front_handler(&http_session::do_read, shared_from_this()));
}

void http_session::fail(beast::error_code ec, const char* what) {
  // Peers that go away are normal; nothing to report for them.
  if (ec == net::error::operation_aborted || ec == http::error::end_of_stream ||
      ec == beast::error::timeout || ec == net::error::connection_reset || ec == net::error::eof)
    return;
  (void)what;
}

void http_session::do_read() {
  // Prevents a second async_read on the same stream and any read after a closing answer was
  // queued.
  if (m_reading || m_closing) return;
  m_reading = true;
  // A new parser for each request resets its state and limits; headers are capped at 16 KiB.
  m_parser.emplace();
  m_parser->body_limit(m_ctx.body_limit);
  m_parser->header_limit(16 * 1024);
  m_stream.expires_after(m_ctx.read_timeout);
  http::async_read(m_stream, m_buffer, *m_parser,
                   beast::bind_front_handler(&http_session::on_read, shared_from_this()));
}

void http_session::on_read(beast::error_code ec, std::size_t) {
  m_reading = false;
  if (ec == http::error::end_of_stream) return do_close();
  if (ec == http::error::body_limit) {
    auto res =
        error_response(http::status::payload_too_large, "The request body is too large.", "body_too_large");
    // The parser still holds the headers, so the 413 carries the CORS headers the origin would
    // get; the connection then closes because the unread body remains on the wire.
    m_ctx.cors.decorate(m_parser->get(), res);
    res.keep_alive(false);
    return queue_write(std::move(res), true);
  }
  if (ec == beast::error::timeout) return do_close();
  if (ec) {
    // Errors in the HTTP parser's error category, plus header_limit, get a 400; other errors, such
    // as network failures, go to fail.
    if (ec.category() == http::make_error_code(http::error::bad_target).category() ||
        ec == http::error::header_limit) {
      // The parser refused the message: answer once, then hang up (its framing is unknown).
      auto res = error_response(http::status::bad_request, "Malformed HTTP request.");
      res.keep_alive(false);
      return queue_write(std::move(res), true);
    }
    return fail(ec, "read");
  }
  request req = m_parser->release();
  // handle_upgrade returns true on every branch, so an upgrade request never reaches dispatch.
  if (beast::websocket::is_upgrade(req) && handle_upgrade(req)) return;
  auto result = dispatch(m_ctx, req, m_remote);
  if (result.delay.count() > 0) {
    // No further reads while an answer is held back, so answers keep their order.
    m_waiting = true;
    m_delay.expires_after(result.delay);
    // The answer and its close flag move into the timer handler. A timer cancelled by do_close
    // arrives as operation_aborted, which fail ignores, and the held answer is dropped.
    m_delay.async_wait([self = shared_from_this(), res = std::move(result.res),
                        close = result.close_after](beast::error_code wec) mutable {
      self->m_waiting = false;
      if (wec) return self->fail(wec, "delay");
      self->queue_write(std::move(res), close);
    });
    return;
  }
  queue_write(std::move(result.res), result.close_after);
}

// An unknown upgrade path gets 404 and a closed connection. A present Origin must be admitted by
// the CORS policy, while a request without one passes. On success the stream and request move to
// the handler, and the session does nothing more with m_stream.
bool http_session::handle_upgrade(request& req) {
  auto [path, query] = split_request_target(std::string_view{req.target().data(), req.target().size()});
  auto it = m_ctx.websocket_handlers.find(std::string{path});
  if (it == m_ctx.websocket_handlers.end()) {
    auto res = error_response(http::status::not_found, "Not found.", "not_found");
    res.keep_alive(false);
    queue_write(std::move(res), true);
    return true;
  }
  auto origin = origin_of(req);
  if (!origin.empty() && !m_ctx.cors.admits(origin)) {
    auto res = error_response(http::status::forbidden, "This origin is not allowed.", "origin_not_allowed");
    res.keep_alive(false);
    queue_write(std::move(res), true);
    return true;
  }
  // The handler now owns the stream's lifetime, so the HTTP read timeout is removed.
  m_stream.expires_never();
  // Bytes already buffered past the request would belong to the WebSocket; browsers
  // wait for the 101 before sending, so there are none to carry over.
  it->second(std::move(m_stream), std::move(req));
  return true;
}

// Writing starts only when this is the sole queued answer; otherwise on_write picks it up later.
// Reading goes on ahead while fewer than queue_limit (8) answers wait and no close or delay is
// pending.
void http_session::queue_write(response res, bool close_after) {
  m_queue.push_back({std::move(res), close_after});
  if (close_after) m_closing = true;
  if (m_queue.size() == 1) do_write();
  if (m_queue.size() < queue_limit && !m_closing && !m_waiting) do_read();
}

void http_session::do_write() {
  auto& front = m_queue.front();
  // need_eof means the answer has no length framing or is not keep-alive, so the connection must
  // close after it.
  bool close = front.close_after || front.res.need_eof();
  // A fixed 30-second write deadline, separate from read_timeout.
  m_stream.expires_after(std::chrono::seconds(30));
  http::async_write(m_stream, front.res,
                    beast::bind_front_handler(&http_session::on_write, shared_from_this(), close));
}

// The front entry stays queued until its write completes, because async_write reads from it. After
// that the next answer is written, or reading resumes once the queue is empty.
void http_session::on_write(bool close, beast::error_code ec, std::size_t) {
  if (ec) return fail(ec, "write");
  if (close) return do_close();
  m_queue.pop_front();
  if (!m_queue.empty()) return do_write();
  if (!m_closing && !m_waiting) do_read();
}

void http_session::do_close() {
  beast::error_code ec;
  // Only the send side is shut down. A pending delay timer is cancelled, so its held answer is
  // never written.
  m_stream.socket().shutdown(net::ip::tcp::socket::shutdown_send, ec);
  m_delay.cancel();
}
}  // namespace vt::demo
