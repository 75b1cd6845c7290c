#pragma once
// Helpers shared by the route families: bearer checks and access rules.
#include "auth/jwt.hpp"
#include "http/json_response.hpp"
#include "http/router.hpp"
#include "state/permissions.hpp"
#include "state/service_state.hpp"

#include <expected>

namespace vt::demo {

struct caller {
  access_claims claims;
  std::map<std::string, std::string> tabs;
};

// The bearer token of the call, or nullopt. Accepts only "Bearer <token>".
std::optional<std::string> bearer_token(const route_request& rr);

// 401 for a missing/bad/expired token or an unknown/disabled account, 403 when
// the rule refuses the caller's role or tab level.
std::expected<caller, response> authorize_admin(service_state& state, const route_request& rr,
                                                const access_rule& rule = {});

// Reads a member that must be a text (or absent when optional).
std::optional<std::string> text_member(const json& body, const char* key);
} // namespace vt::demo
