#pragma once
// Request bodies: one JSON object, or the one 400 answer.
#include "http/json_response.hpp"
#include "http/router.hpp"

#include <expected>
#include <optional>
#include <string>

namespace vt::demo {

// The body as a JSON object; malformed JSON or another JSON value answers 400.
std::expected<json, response> read_json_body(const route_request& rr);

// A member that must be a text; nullopt when absent or of another type.
std::optional<std::string> text_member(const json& body, const char* key);
}  // namespace vt::demo
