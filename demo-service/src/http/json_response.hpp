#pragma once
#include "http/http_types.hpp"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace vt::demo {
using json = nlohmann::json;

// A JSON answer; keep-alive and version are filled in by the dispatcher.
response json_response(http::status status, const json& body);
// The error shape every failing call uses: {"message": ..., "code"?: ...}.
response error_response(http::status status, std::string_view message,
                        std::optional<std::string_view> code = std::nullopt);
response no_content();

// Parses a request body as a JSON object. On failure the answer to send is in `error`.
struct json_body {
  std::optional<json> value;
  std::optional<response> error;
};
json_body parse_json_object(const request& req);
} // namespace vt::demo
