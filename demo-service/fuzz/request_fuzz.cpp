// Raw bytes through the HTTP parser and the whole dispatch path (no sockets).
#include "app/service_app.hpp"
#include "config/settings.hpp"
#include "routes/route_tables.hpp"
#include "server/server_context.hpp"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace {
using namespace vt::demo;

struct fixture {
  std::unique_ptr<service_state> state;
  server_context ctx;
  std::chrono::system_clock::time_point now = std::chrono::system_clock::now();
  fixture() {
    service_settings s;
    s.jwt_signing_key = "fuzzing-key-fuzzing-key-fuzzing-key-0123";
    s.pbkdf2_iterations = 1000;
    s.administrators.push_back({"a1",
                                "super@example.test",
                                "Super",
                                "SuperAdministrator",
                                "pw",
                                "Active",
                                std::nullopt,
                                std::nullopt,
                                {},
                                {},
                                {},
                                false,
                                "2024-01-01T00:00:00.000Z"});
    s.employees.push_back(
        {"e1", "emp@example.test", "Emp", "Clerk", "pw", "Active", false, std::nullopt, 0, std::nullopt});
    state_config c;
    c.fleet_size = 12;
    state = std::make_unique<service_state>(std::move(s), c);
    ctx.cors.admit("http://127.0.0.1:5080");
    ctx.cors.admit("varnelteam://localhost");
    ctx.test_control = &state->test_control;
    register_core_routes(ctx, *state, "http://127.0.0.1:5080", true);
  }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  http::request_parser<http::string_body> parser;
  parser.body_limit(64 * 1024);
  parser.header_limit(16 * 1024);
  parser.eager(true);
  beast::error_code ec;
  std::size_t used = parser.put(net::buffer(data, size), ec);
  (void)used;
  if (ec == http::error::need_more) parser.put_eof(ec);
  if (ec || !parser.is_done()) return 0;
  auto req = parser.release();
  // A fresh service for every input: sessions, rate limits, injected faults and
  // deletions left by earlier inputs would otherwise shape this answer, and a
  // crash would not reproduce from its input alone.
  fixture fx;
  auto result = dispatch(fx.ctx, req, "127.0.0.1", fx.now);
  // Every API answer must carry a body that says what happened.
  if (result.res.result_int() >= 400 && result.res.body().empty() && req.method() != http::verb::head &&
      !result.close_after)
    __builtin_trap();
  return 0;
}
