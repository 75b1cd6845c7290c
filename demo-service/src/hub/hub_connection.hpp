#pragma once
// One hub connection's protocol state, free of sockets and timers: feed it what the
// client sent and the current time, send what it returns. The session owns one.
#include "hub/hub_methods.hpp"
#include "hub/hub_protocol.hpp"

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace vt::demo {

struct hub_timing {
  std::chrono::milliseconds keep_alive{15'000};         // ping when nothing was sent this long
  std::chrono::milliseconds client_timeout{30'000};     // close when nothing arrived this long
  std::chrono::milliseconds handshake_timeout{15'000};  // close when no handshake came
};

class hub_connection {
public:
  using clock = std::chrono::steady_clock;

  struct output {
    std::vector<std::string> records;  // send in this order
    bool opened = false;               // the handshake completed with this input
    bool close = false;                // close once the records are written
    std::string reason;                // why it closes, for the log
  };

  hub_connection(std::string connection_id, hub_principal user, const hub_method_table& methods,
                 hub_timing timing, clock::time_point now, std::size_t max_record = 64 * 1024);

  output receive(std::string_view bytes, clock::time_point now);
  output tick(clock::time_point now);
  // Something else (a broadcast) went out: postpones the next ping.
  void sent(clock::time_point now);

  clock::time_point next_deadline() const;
  bool handshaken() const { return m_handshaken; }
  bool closed() const { return m_closed; }
  int protocol_version() const { return m_version; }
  const std::string& connection_id() const { return m_id; }
  const hub_principal& user() const { return m_user; }

private:
  void handle(std::string_view record, output& out);
  void dispatch(const hub_invocation& inv, output& out);
  void close_with_error(output& out, std::string reason, std::string_view error, bool allow_reconnect);

  std::string m_id;
  hub_principal m_user;
  const hub_method_table& m_methods;
  hub_timing m_timing;
  hub_record_reader m_reader;
  clock::time_point m_created;
  clock::time_point m_last_received;
  clock::time_point m_last_sent;
  bool m_handshaken = false;
  bool m_closed = false;
  int m_version = 0;
};

}  // namespace vt::demo
