/*
 * Drives one hub connection as a state machine with no socket of its own. receive takes incoming
 * bytes and tick takes the passage of time, and each returns an output holding the records to send
 * and whether to close. The first record must be the handshake. After it, each record is parsed
 * into a message, and invocations are dispatched to the method table, whose answers become
 * completion records. Once any path closes, m_closed stops all further work. m_last_received and
 * m_last_sent feed the timeouts and keep-alive pings that tick and next_deadline compute.
 */
#include "hub/hub_connection.hpp"

#include <algorithm>
#include <type_traits>

namespace vt::demo {
namespace {
// The texts the official server uses, so clients that match on them keep working.
std::string failed_to_invoke(const std::string& target) {
  // The trailing space lets the exception text that callers append follow as a second sentence.
  return "Failed to invoke '" + target + "' due to an error on the server. ";
}
std::string unexpected_error(const std::string& target) {
  return "An unexpected error occurred invoking '" + target + "' on the server.";
}
}  // namespace

hub_connection::hub_connection(std::string connection_id, hub_principal user, const hub_method_table& methods,
                               hub_timing timing, clock::time_point now, std::size_t max_record)
    : m_id(std::move(connection_id)),
      m_user(std::move(user)),
      m_methods(methods),
      m_timing(timing),
      m_reader(max_record),
      m_created(now),
      m_last_received(now),
      m_last_sent(now) {}

void hub_connection::close_with_error(output& out, std::string reason, std::string_view error,
                                      bool allow_reconnect) {
  out.records.push_back(hub_close_record(error, allow_reconnect));
  out.close = true;
  out.reason = std::move(reason);
  m_closed = true;
}

hub_connection::output hub_connection::receive(std::string_view bytes, clock::time_point now) {
  output out;
  if (m_closed) return out;
  // Any bytes, even part of a record, count as activity for the client timeout.
  m_last_received = now;

  std::vector<std::string> records;
  // The complete records are handled in order first; a false result means the data was too large,
  // and that is dealt with after them.
  bool fits = m_reader.feed(bytes, records);
  for (const auto& record : records) {
    handle(record, out);
    // A record that closes the connection stops the loop, so later records in the same bytes are
    // dropped.
    if (m_closed) break;
  }
  if (!m_closed && !fits) {
    // Before the handshake the size error goes out as a handshake error; after it, as a close
    // record that does not allow reconnecting.
    if (m_handshaken) {
      close_with_error(out, "message too large",
                       "Connection closed with an error. InvalidDataException: The message "
                       "exceeds the maximum size.",
                       false);
    } else {
      out.records.push_back(hub_handshake_error("The handshake request exceeds the maximum size."));
      out.close = true;
      out.reason = "handshake too large";
      m_closed = true;
    }
  }
  if (!out.records.empty()) m_last_sent = now;
  return out;
}

void hub_connection::handle(std::string_view record, output& out) {
  if (!m_handshaken) {
    auto hs = parse_hub_handshake(record);
    if (!hs) {
      out.records.push_back(hub_handshake_error(hs.error()));
      out.close = true;
      out.reason = "handshake refused: " + hs.error();
      m_closed = true;
      return;
    }
    m_handshaken = true;
    m_version = hs->version;
    out.opened = true;
    out.records.push_back(hub_handshake_ok());
    return;
  }

  auto msg = parse_hub_message(record);
  if (!msg) {
    close_with_error(out, "malformed message: " + msg.error(),
                     "Connection closed with an error. InvalidDataException: " + msg.error(), false);
    return;
  }

  std::visit(
      [&](const auto& m) {
        using T = std::decay_t<decltype(m)>;
        if constexpr (std::is_same_v<T, hub_invocation>) {
          dispatch(m, out);
        } else if constexpr (std::is_same_v<T, hub_stream_invocation>) {
          // No method here streams its result.
          auto text = failed_to_invoke(m.target) +
                      (m_methods.find(m.target)
                           ? "HubException: The client attempted to invoke the non-streaming method '" +
                                 m.target + "' in a streaming fashion."
                           : std::string{"HubException: Method does not exist."});
          out.records.push_back(hub_error_completion_record(m.invocation_id, text));
        } else if constexpr (std::is_same_v<T, hub_close>) {
          out.close = true;
          out.reason = "closed by the client";
          m_closed = true;
        }
        // Pings only prove liveness (already noted). Stream items, cancellations and
        // completions refer to streams and client results this hub never starts, and
        // unknown types come from newer clients: all ignored.
      },
      *msg);
}

void hub_connection::dispatch(const hub_invocation& inv, output& out) {
  auto fail = [&](const std::string& text) {
    // A fire-and-forget invocation has nobody to tell.
    if (inv.invocation_id) out.records.push_back(hub_error_completion_record(*inv.invocation_id, text));
  };

  const hub_method* method = m_methods.find(inv.target);
  // Checks run in order: unknown method, then any streams sent, then argument count. Only a call
  // that passes all three reaches the handler.
  if (!method) return fail(failed_to_invoke(inv.target) + "HubException: Method does not exist.");
  if (!inv.stream_ids.empty())
    return fail(failed_to_invoke(inv.target) + "HubException: Client sent " +
                std::to_string(inv.stream_ids.size()) + " stream(s), Hub method expects 0.");
  if (inv.arguments.size() != method->arity)
    return fail(failed_to_invoke(inv.target) + "InvalidDataException: Invocation provides " +
                std::to_string(inv.arguments.size()) + " argument(s) but target expects " +
                std::to_string(method->arity) + ".");

  // Starts as an error so that result holds a value before the try block assigns the handler's
  // answer.
  hub_method_result result = std::unexpected(hub_method_error{});
  try {
    result = method->handler(hub_call{m_id, m_user, inv.arguments});
  } catch (...) {
    // Details of unexpected failures stay on the server.
    return fail(unexpected_error(inv.target));
  }
  // A handler's own error message reaches the client, unlike the details of a thrown exception.
  if (!result) return fail(unexpected_error(inv.target) + " HubException: " + result.error().message);
  if (!inv.invocation_id) return;
  // A discarded JSON value from the handler is answered as a completion without a result.
  if (result->is_discarded())
    out.records.push_back(hub_completion_void_record(*inv.invocation_id));
  else
    out.records.push_back(hub_completion_record(*inv.invocation_id, *result));
}

hub_connection::output hub_connection::tick(clock::time_point now) {
  output out;
  if (m_closed) return out;
  if (!m_handshaken) {
    // A connection that never completes the handshake is dropped with no record sent.
    if (now - m_created >= m_timing.handshake_timeout) {
      out.close = true;
      out.reason = "no handshake in time";
      m_closed = true;
    }
    return out;
  }
  if (now - m_last_received >= m_timing.client_timeout) {
    close_with_error(out, "client timed out",
                     "Server timeout elapsed without receiving a message from the client.", true);
    return out;
  }
  // A ping goes out only after keep_alive has passed with nothing sent, and the ping itself counts
  // as a send.
  if (now - m_last_sent >= m_timing.keep_alive) {
    out.records.push_back(hub_ping_record());
    m_last_sent = now;
  }
  return out;
}

// max keeps a late report of an earlier send from moving the keep-alive clock backwards.
void hub_connection::sent(clock::time_point now) { m_last_sent = std::max(m_last_sent, now); }

hub_connection::clock::time_point hub_connection::next_deadline() const {
  if (!m_handshaken) return m_created + m_timing.handshake_timeout;
  // The earlier of the next ping and the client timeout; before the handshake, only the handshake
  // timeout counts.
  return std::min(m_last_sent + m_timing.keep_alive, m_last_received + m_timing.client_timeout);
}

}  // namespace vt::demo
