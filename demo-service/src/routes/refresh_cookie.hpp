#pragma once
// The administrator's refresh cookie as every sign-in sets it: the password sign-in, the
// single sign-on page and the test control's ready-made session all go through here, so
// the console's restore path cannot tell them apart.
#include "http/http_types.hpp"
#include "state/service_state.hpp"

#include <chrono>
#include <string>
#include <string_view>

namespace vt::demo {

inline constexpr std::string_view refresh_cookie = "vt_refresh";
inline constexpr std::string_view refresh_cookie_path = "/api/auth";

void set_refresh_cookie(response& res, const std::string& value, std::chrono::seconds max_age,
                        bool cross_site);
void clear_refresh_cookie(response& res, bool cross_site);

// A new sign-in family for the administrator in the session store, set as the cookie on res.
void issue_refresh_cookie(response& res, service_state& state, const std::string& admin_id,
                          std::chrono::system_clock::time_point now, bool cross_site);
}  // namespace vt::demo
