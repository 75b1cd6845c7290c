#pragma once
// Everything one HTTP session needs to answer a call. Built once by service_app;
// read-only after the listener starts (the stores inside guard themselves).
#include "http/cors.hpp"
#include "http/http_types.hpp"
#include "http/router.hpp"
#include "state/test_control_state.hpp"

#include <filesystem>
#include <functional>
#include <map>
#include <string>

namespace vt::demo {

// Takes over a connection whose request is a WebSocket upgrade for its path. The
// request still carries its query string (e.g. "?id=...&access_token=...").
// Called on the session's strand after the Origin was checked against the CORS policy.
using websocket_handler = std::function<void(beast::tcp_stream&&, request&&)>;

struct server_context {
  cors_policy cors;
  router routes;
  std::map<std::string, websocket_handler> websocket_handlers;  // key: path without query
  std::filesystem::path ui_dir;                                 // empty: no UI served
  std::size_t body_limit = 1024 * 1024;
  std::chrono::seconds read_timeout{30};
  test_control_state* test_control = nullptr;  // non-null only with --test-control
};

struct dispatch_result {
  response res;
  std::chrono::milliseconds delay{0};
  bool close_after = false;  // a truncated answer ends the connection
};

// The whole request → answer path without sockets: CORS, routing, static files,
// injected faults, error bodies. Never throws.
dispatch_result dispatch(const server_context& ctx, const request& req, const std::string& remote_address,
                         std::chrono::system_clock::time_point now = std::chrono::system_clock::now());
}  // namespace vt::demo
