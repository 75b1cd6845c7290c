/*
 * Turns a request body into a JSON object or a 400 answer, and reads text members from such
 * objects.
 */
#include "routes/kit/json_body.hpp"

namespace vt::demo {

std::expected<json, response> read_json_body(const route_request& rr) {
  // Parsing with exceptions off yields a discarded value for malformed or empty input instead of
  // throwing.
  auto parsed = json::parse(rr.req.body(), nullptr, false);
  if (parsed.is_discarded())
    return std::unexpected(
        error_response(http::status::bad_request, "The request body is not valid JSON.", "invalid_json"));
  if (!parsed.is_object())
    return std::unexpected(
        error_response(http::status::bad_request, "The request body must be a JSON object.", "invalid_json"));
  return parsed;
}

std::optional<std::string> text_member(const json& body, const char* key) {
  auto it = body.find(key);
  // A member of another type, null included, counts as absent.
  if (it == body.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}
}  // namespace vt::demo
