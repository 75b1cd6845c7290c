#pragma once
// The one place that puts request data into a header. A CR or LF there would end the
// header line and let the request write headers of its own; a NUL cuts it short on
// some clients. Such values are refused, never cleaned.
#include "http/http_types.hpp"

#include <optional>
#include <string_view>

namespace vt::demo {

// No CR, LF or NUL.
bool is_header_safe(std::string_view value);

// Sets the header and answers true, or sets nothing and answers false for an unsafe value.
[[nodiscard]] bool set_header(http::fields& fields, http::field name, std::string_view value);

// A 302 to `location`, never stored; nullopt when the location is not header-safe.
std::optional<response> redirect_to(std::string_view location);
}  // namespace vt::demo
