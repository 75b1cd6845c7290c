#pragma once
// One WebSocket connection of the hub. Reads records into its hub_connection, writes
// a queue of records (batched into one WebSocket message when several wait, but a
// reply to what was read ends its message), and a timer drives pings and timeouts. Templated on the transport
// so tests can run it on an in-memory stream; the service uses beast::tcp_stream.
#include "hub/hub_connection.hpp"
#include "hub/hub_state.hpp"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace vt::demo {

template <class NextLayer>
class basic_hub_session : public hub_peer, public std::enable_shared_from_this<basic_hub_session<NextLayer>> {
public:
  using clock = hub_connection::clock;
  using upgrade_request = boost::beast::http::request<boost::beast::http::string_body>;

  // A client whose queue grows past this is not reading: it is dropped.
  static constexpr std::size_t max_queued = 16384;
  static constexpr std::size_t max_message = 64 * 1024;

  // The session keeps the state alive: it leaves it from its destructor, which may
  // run when the I/O context is torn down.
  basic_hub_session(NextLayer&& stream, std::shared_ptr<hub_state> state,
                    std::shared_ptr<const hub_method_table> methods, std::string connection_id,
                    hub_principal user, hub_timing timing = {})
      : m_ws(std::move(stream)),
        m_timer(m_ws.get_executor()),
        m_state(std::move(state)),
        m_methods(std::move(methods)),
        m_conn(std::move(connection_id), std::move(user), *m_methods, timing, clock::now(), max_message) {}

  ~basic_hub_session() override {
    if (m_joined) m_state->leave(m_conn.connection_id());
  }

  // Accepts the upgrade that the HTTP session already read.
  void run(upgrade_request req) {
    configure();
    m_ws.async_accept(
        req, boost::beast::bind_front_handler(&basic_hub_session::on_accept, this->shared_from_this()));
  }
  // Reads the upgrade request itself.
  void run() {
    configure();
    m_ws.async_accept(
        boost::beast::bind_front_handler(&basic_hub_session::on_accept, this->shared_from_this()));
  }

  const std::string& connection_id() const override { return m_conn.connection_id(); }

  void send(std::shared_ptr<const std::string> record) override {
    boost::asio::post(m_ws.get_executor(),
                      [self = this->shared_from_this(), record = std::move(record)]() mutable {
                        self->m_conn.sent(clock::now());
                        self->enqueue(std::move(record), false);
                      });
  }

  void abort() override {
    boost::asio::post(m_ws.get_executor(), [self = this->shared_from_this()] {
      self->teardown();
      // Closing the socket under the pending read: the client sees a lost link.
      boost::beast::get_lowest_layer(self->m_ws).close();
    });
  }

private:
  void configure() {
    namespace websocket = boost::beast::websocket;
    auto& lowest = boost::beast::get_lowest_layer(m_ws);
    // The WebSocket layer and the hub's own timer take over from the HTTP timeouts.
    if constexpr (requires { lowest.expires_never(); }) lowest.expires_never();
    websocket::stream_base::timeout t{};
    t.handshake_timeout = std::chrono::seconds(30);
    t.idle_timeout = websocket::stream_base::none();
    t.keep_alive_pings = false;
    m_ws.set_option(t);
    m_ws.read_message_max(max_message);
    m_ws.set_option(websocket::stream_base::decorator([](websocket::response_type& res) {
      res.set(boost::beast::http::field::server, "varnel-demo-service");
    }));
  }

  void fail(boost::beast::error_code, const char*) {
    // Disconnections are normal for a hub; the client reconnects if it wants to.
    teardown();
  }

  void teardown() {
    if (m_closed) return;
    m_closed = true;
    m_timer.cancel();
    if (m_joined) {
      m_joined = false;
      m_state->leave(m_conn.connection_id());
    }
  }

  void on_accept(boost::beast::error_code ec) {
    if (ec) return fail(ec, "accept");
    m_ws.text(true);
    arm_timer();
    do_read();
  }

  void do_read() {
    m_ws.async_read(m_buffer,
                    boost::beast::bind_front_handler(&basic_hub_session::on_read, this->shared_from_this()));
  }

  void on_read(boost::beast::error_code ec, std::size_t) {
    if (ec) return fail(ec, "read");
    if (m_closed) return;
    auto data = m_buffer.cdata();
    auto out =
        m_conn.receive(std::string_view{static_cast<const char*>(data.data()), data.size()}, clock::now());
    m_buffer.consume(m_buffer.size());
    apply(std::move(out));
    if (!m_conn.closed()) do_read();
  }

  void apply(hub_connection::output out) {
    // A completion ends its message: the client settles the invocation before it
    // handles an event the method sent, which then comes in a later message.
    for (auto& r : out.records) enqueue(std::make_shared<const std::string>(std::move(r)), true);
    if (out.opened && !m_closed) {
      m_joined = true;
      m_state->join(this->shared_from_this(), m_conn.user());
    }
    if (out.close) {
      m_closing = true;
      if (m_joined) {
        // No more broadcasts for a connection on its way out.
        m_joined = false;
        m_state->leave(m_conn.connection_id());
      }
      if (!m_writing) do_close();
    }
  }

  void enqueue(std::shared_ptr<const std::string> record, bool ends_message) {
    if (m_closed || m_close_sent) return;
    if (m_queue.size() >= max_queued) {
      abort();
      return;
    }
    m_queue.push_back({std::move(record), ends_message});
    if (!m_writing) do_write();
  }

  void do_write() {
    m_writing = true;
    m_in_flight.clear();
    while (!m_queue.empty()) {
      auto [record, ends_message] = std::move(m_queue.front());
      m_queue.pop_front();
      m_in_flight.push_back(std::move(record));
      if (ends_message) break;
    }
    m_buffers.clear();
    for (const auto& r : m_in_flight) m_buffers.emplace_back(r->data(), r->size());
    m_ws.async_write(
        m_buffers, boost::beast::bind_front_handler(&basic_hub_session::on_write, this->shared_from_this()));
  }

  void on_write(boost::beast::error_code ec, std::size_t) {
    m_writing = false;
    m_in_flight.clear();
    if (ec) return fail(ec, "write");
    if (m_closed) return;
    if (!m_queue.empty()) return do_write();
    if (m_closing) do_close();
  }

  void do_close() {
    if (m_close_sent || m_closed) return;
    m_close_sent = true;
    m_timer.cancel();
    m_ws.async_close(
        boost::beast::websocket::close_code::normal,
        boost::beast::bind_front_handler(&basic_hub_session::on_close, this->shared_from_this()));
  }

  void on_close(boost::beast::error_code ec) {
    if (ec) return fail(ec, "close");
    teardown();
  }

  void arm_timer() {
    if (m_closed || m_close_sent) return;
    m_timer.expires_at(m_conn.next_deadline());
    m_timer.async_wait(
        boost::beast::bind_front_handler(&basic_hub_session::on_timer, this->shared_from_this()));
  }

  void on_timer(boost::beast::error_code ec) {
    if (ec) return fail(ec, "timer");
    if (m_closed || m_close_sent) return;
    apply(m_conn.tick(clock::now()));
    arm_timer();
  }

  boost::beast::websocket::stream<NextLayer> m_ws;
  boost::beast::flat_buffer m_buffer;
  boost::asio::steady_timer m_timer;
  std::shared_ptr<hub_state> m_state;
  std::shared_ptr<const hub_method_table> m_methods;
  hub_connection m_conn;
  struct queued {
    std::shared_ptr<const std::string> record;
    bool ends_message = false;
  };
  std::deque<queued> m_queue;
  std::vector<std::shared_ptr<const std::string>> m_in_flight;
  std::vector<boost::asio::const_buffer> m_buffers;
  bool m_writing = false;
  bool m_closing = false;     // close once the queue is written
  bool m_close_sent = false;  // the WebSocket close started
  bool m_closed = false;      // nothing more happens on this connection
  bool m_joined = false;
};

}  // namespace vt::demo
