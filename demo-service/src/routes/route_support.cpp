/*
 * Parses bearer tokens, authorizes administrators against the signed token, the stored account and
 * an access rule, and reads text members from JSON bodies.
 */
#include "routes/route_support.hpp"

namespace vt::demo {

std::optional<std::string> bearer_token(const route_request& rr) {
  auto h = rr.header(http::field::authorization);
  constexpr std::string_view prefix = "Bearer ";
  // The prefix match is case-sensitive and needs at least one character after "Bearer ", so a bare
  // "Bearer " counts as no token.
  if (h.size() <= prefix.size() || !h.starts_with(prefix))
    return std::nullopt;
  return std::string{h.substr(prefix.size())};
}

std::expected<caller, response> authorize_admin(service_state& state, const route_request& rr,
                                                const access_rule& rule) {
  auto token = bearer_token(rr);
  if (!token)
    return std::unexpected(error_response(http::status::unauthorized, "Authentication required.", "unauthorized"));
  // The checks run in a fixed order: token present, signature and expiry, admin role in the token,
  // then the stored account. The first failure decides the status.
  auto claims = verify_access_token(*token, state.settings.jwt_signing_key, rr.now);
  if (!claims)
    return std::unexpected(
        error_response(http::status::unauthorized, "The access token is invalid or has expired.", "invalid_token"));
  if (!is_admin_role(claims->role))
    return std::unexpected(error_response(http::status::forbidden,
                                          "This account cannot use the administration console.", "forbidden"));
  auto admin = state.accounts.find_admin(claims->sub);
  if (!admin || admin->status != "Active")
    return std::unexpected(
        error_response(http::status::unauthorized, "The account is not active.", "account_inactive"));
  caller c{*claims, state.accounts.tab_map(claims->sub)};
  // The stored role wins over the token's: a demoted account loses rights at once.
  c.claims.role = admin->role;
  // check_access sees the stored role and the account's tab map; any refusal text it returns
  // becomes the 403 message.
  if (auto refusal = check_access(c.claims.role, c.tabs, rule))
    return std::unexpected(error_response(http::status::forbidden, *refusal, "forbidden"));
  return c;
}

std::optional<std::string> text_member(const json& body, const char* key) {
  auto it = body.find(key);
  // A number, null or any other non-string member reads the same as an absent one.
  if (it == body.end() || !it->is_string())
    return std::nullopt;
  return it->get<std::string>();
}
} // namespace vt::demo
