// Feeds untrusted bytes through everything a hub client can send: the record reader,
// the handshake and the message parser, driven by a connection with a small method table.
#include "hub/hub_connection.hpp"
#include "hub/hub_protocol.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace vt::demo;

namespace {
const hub_method_table& methods() {
  static const hub_method_table table = [] {
    hub_method_table t;
    t.add("Echo", 1, [](const hub_call& c) -> hub_method_result { return c.arguments[0]; });
    t.add("Fail", 0,
          [](const hub_call&) -> hub_method_result { return std::unexpected(hub_method_error{"failed"}); });
    return t;
  }();
  return table;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes{reinterpret_cast<const char*>(data), size};

  // The parsers on their own, one record each.
  (void)parse_hub_handshake(bytes);
  (void)parse_hub_message(bytes);

  // A whole connection, the input cut into transport messages at every 0x1F byte so
  // records also arrive split and joined.
  hub_connection conn{"fuzz",       hub_principal{"s", "Administrator", "n"}, methods(),
                      hub_timing{}, hub_connection::clock::time_point{},      4096};
  auto now = hub_connection::clock::time_point{};
  while (!bytes.empty() && !conn.closed()) {
    auto cut = bytes.find('\x1f');
    auto chunk = bytes.substr(0, cut);
    auto out = conn.receive(chunk, now);
    for (const auto& r : out.records) {
      // Every record the server writes ends with the separator and holds no other.
      if (r.empty() || r.back() != hub_record_separator || r.find(hub_record_separator) != r.size() - 1)
        __builtin_trap();
    }
    if (cut == std::string_view::npos) break;
    bytes.remove_prefix(cut + 1);
  }
  (void)conn.tick(now + std::chrono::seconds{20});
  return 0;
}
