#pragma once
#include "http/http_types.hpp"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace vt::demo {

// The value of one cookie from the request's Cookie header(s).
std::optional<std::string> cookie_value(const request& req, std::string_view name);

// Scheme and host of an origin or absolute URL ("http://127.0.0.1:5080/x" → "http", "127.0.0.1").
struct origin_parts {
  std::string scheme;
  std::string host;
  std::string origin;  // scheme://host[:port]
};
std::optional<origin_parts> parse_origin(std::string_view url);

// A page origin is same-site with the service when it uses http(s) on the same host
// name; the desktop host's custom scheme ("varnelteam://localhost") is always cross-site.
bool is_cross_site(std::string_view page_origin, std::string_view service_host);

struct cookie_spec {
  std::string name;
  std::string value;
  std::string path = "/";
  std::chrono::seconds max_age{0};
  bool cross_site = false;  // SameSite=None instead of Lax
};
// HttpOnly always. Cross-site cookies get SameSite=None without Secure: the service
// speaks plain HTTP on loopback, and a Secure cookie set over HTTP is dropped by
// WebKit's cookie jar, whereas it keeps a SameSite=None cookie without Secure.
std::string set_cookie_header(const cookie_spec& c);

// Host name from the Host header, without the port.
std::string host_without_port(std::string_view host_header);
}  // namespace vt::demo
