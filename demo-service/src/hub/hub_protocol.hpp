#pragma once
// The SignalR JSON hub protocol: text records ended by 0x1E, the handshake, and the
// message types a hub server reads and writes. Pure functions, no transport.
#include <nlohmann/json.hpp>

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vt::demo {

inline constexpr char hub_record_separator = '\x1e';

// Collects transport messages and hands out whole records. A record may be split
// across messages, and one message may carry several records.
class hub_record_reader {
public:
  explicit hub_record_reader(std::size_t max_pending = 64 * 1024) : m_max_pending(max_pending) {}

  // Appends bytes and moves every complete record (separator removed) to `out`.
  // Returns false when an unfinished record grows past the limit; the reader is then
  // unusable and the connection must be closed.
  bool feed(std::string_view bytes, std::vector<std::string>& out);
  std::size_t pending() const { return m_pending.size(); }

private:
  std::size_t m_max_pending;
  std::string m_pending;
};

// Appends the separator. JSON written by nlohmann escapes control characters, so a
// serialised message never holds a raw 0x1E before its end.
std::string hub_record(const nlohmann::json& message);

struct hub_handshake {
  std::string protocol;
  int version = 0;
};
// Parses and checks a handshake request. The error text is what the handshake
// response carries back.
std::expected<hub_handshake, std::string> parse_hub_handshake(std::string_view record);
std::string hub_handshake_ok();
std::string hub_handshake_error(std::string_view message);

enum class hub_message_type : int {
  invocation = 1,
  stream_item = 2,
  completion = 3,
  stream_invocation = 4,
  cancel_invocation = 5,
  ping = 6,
  close = 7,
  ack = 8,
  sequence = 9,
};

struct hub_invocation {
  std::optional<std::string> invocation_id;  // absent: the caller wants no completion
  std::string target;
  nlohmann::json arguments = nlohmann::json::array();
  std::vector<std::string> stream_ids;
};
struct hub_stream_invocation {
  std::string invocation_id;
  std::string target;
  nlohmann::json arguments = nlohmann::json::array();
};
struct hub_stream_item {
  std::string invocation_id;
};
struct hub_completion_in {
  std::string invocation_id;
};
struct hub_cancel {
  std::string invocation_id;
};
struct hub_ping {};
struct hub_close {
  std::optional<std::string> error;
  bool allow_reconnect = false;
};
// A type number this server does not know; ignored so newer clients keep working.
struct hub_unknown {
  int type = 0;
};

using hub_message = std::variant<hub_invocation, hub_stream_invocation, hub_stream_item, hub_completion_in,
                                 hub_cancel, hub_ping, hub_close, hub_unknown>;

// Parses one record of a client. The error text says what was wrong with it.
std::expected<hub_message, std::string> parse_hub_message(std::string_view record);

// Records the server writes.
std::string hub_invocation_record(std::string_view target, const nlohmann::json& arguments);
std::string hub_completion_record(std::string_view invocation_id, const nlohmann::json& result);
std::string hub_completion_void_record(std::string_view invocation_id);
std::string hub_error_completion_record(std::string_view invocation_id, std::string_view error);
std::string hub_ping_record();
std::string hub_close_record(std::optional<std::string_view> error, bool allow_reconnect);

}  // namespace vt::demo
