#pragma once
#include "http/http_types.hpp"

#include <set>
#include <string>
#include <string_view>

namespace vt::demo {

// Which page origins may call with credentials. An origin outside the set gets
// no CORS headers at all, so the browser keeps the answer from the page.
class cors_policy {
public:
  cors_policy() = default;
  explicit cors_policy(std::set<std::string> origins) : m_origins(std::move(origins)) {}

  void admit(std::string origin) { m_origins.insert(std::move(origin)); }
  bool admits(std::string_view origin) const;
  const std::set<std::string>& origins() const { return m_origins; }

  // A preflight is OPTIONS with Access-Control-Request-Method.
  static bool is_preflight(const request& req);
  // Answer to a preflight: 204 with the allowed methods and headers, or 403 without CORS headers.
  response preflight(const request& req) const;
  // Adds the CORS headers to an answer when the request's origin is admitted.
  void decorate(const request& req, response& res) const;

  // The SignalR browser client adds the last two on its negotiate call.
  static constexpr std::string_view allowed_headers =
      "Authorization, Content-Type, X-VarnelTeam-Client, x-archive-path, X-Requested-With, "
      "X-SignalR-User-Agent";
  static constexpr std::string_view allowed_methods = "GET, POST, PUT, PATCH, DELETE, OPTIONS";

private:
  std::set<std::string> m_origins;
};

std::string_view origin_of(const request& req);
}  // namespace vt::demo
