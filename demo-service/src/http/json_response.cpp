/*
 * Builds the JSON, error and empty answers. Each one starts as HTTP/1.1, and prepare_payload sets
 * its Content-Length.
 */
#include "http/json_response.hpp"

namespace vt::demo {

response json_response(http::status status, const json& body) {
  response res{status, 11};
  res.set(http::field::content_type, "application/json; charset=utf-8");
  res.set(http::field::cache_control, "no-store");
  // Replace invalid UTF-8 rather than throwing: answers must never crash the session.
  res.body() = body.dump(-1, ' ', false, json::error_handler_t::replace);
  res.prepare_payload();
  return res;
}

response error_response(http::status status, std::string_view message, std::optional<std::string_view> code) {
  // The code member appears only when a code is passed, so a bare message gives {"message": ...}.
  json body{{"message", std::string{message}}};
  if (code) body["code"] = std::string{*code};
  return json_response(status, body);
}

response no_content() {
  response res{http::status::no_content, 11};
  res.prepare_payload();
  return res;
}

response bad_request(std::string_view message) {
  return error_response(http::status::bad_request, message, "invalid_request");
}
}  // namespace vt::demo
