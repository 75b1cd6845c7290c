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
// The 400 answer for a call whose input breaks a rule: {message, code: "invalid_request"}.
response bad_request(std::string_view message);
}  // namespace vt::demo
