/*
 * Applies the credentialed CORS policy. origin_of reads the Origin header, admits checks it
 * against the configured set, and preflight and decorate add headers only for an admitted origin.
 */
#include "http/cors.hpp"

#include "http/header_value.hpp"
#include "http/json_response.hpp"

namespace vt::demo {

std::string_view origin_of(const request& req) {
  auto it = req.find(http::field::origin);
  if (it == req.end()) return {};
  return {it->value().data(), it->value().size()};
}

bool cors_policy::admits(std::string_view origin) const {
  // Matching is on the exact text, so a different scheme, port or letter case is not admitted. A
  // missing Origin never is.
  return !origin.empty() && m_origins.contains(std::string{origin});
}

bool cors_policy::is_preflight(const request& req) {
  return req.method() == http::verb::options &&
         req.find(http::field::access_control_request_method) != req.end();
}

response cors_policy::preflight(const request& req) const {
  auto origin = origin_of(req);
  response res{http::status::no_content, req.version()};
  if (!admits(origin) || !set_header(res, http::field::access_control_allow_origin, origin))
    return error_response(http::status::forbidden, "This origin is not allowed.", "origin_not_allowed");
  res.set(http::field::access_control_allow_credentials, "true");
  res.set(http::field::access_control_allow_methods, allowed_methods);
  res.set(http::field::access_control_allow_headers, allowed_headers);
  // Lets the browser reuse this preflight answer for 600 seconds.
  res.set(http::field::access_control_max_age, "600");
  // The answer depends on the Origin header, so caches must keep a separate copy for each origin.
  res.set(http::field::vary, "Origin");
  res.prepare_payload();
  return res;
}

void cors_policy::decorate(const request& req, response& res) const {
  auto origin = origin_of(req);
  if (!admits(origin) || !set_header(res, http::field::access_control_allow_origin, origin)) return;
  res.set(http::field::access_control_allow_credentials, "true");
  res.set(http::field::access_control_expose_headers, "Content-Length, Content-Disposition");
  res.set(http::field::vary, "Origin");
}
}  // namespace vt::demo
