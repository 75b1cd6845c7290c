/*
 * Builds the route handlers that check a caller before any route code runs. route_kit::guarded,
 * employee and open each wrap a call_handler in a lambda that, per request, authenticates
 * (authorize_admin, authorize_employee, or nothing), fills a route_call and passes it to
 * answer_call, which loads the {vmId} machine and/or JSON body before calling the handler. Each
 * failing step returns its error response directly, so the handler only runs once every step
 * succeeded. Admin checks run in order: token present, token verifies, admin role, stored account
 * Active, then the rule.
 */
#include "routes/kit/guarded.hpp"

#include "routes/kit/json_body.hpp"
#include "routes/kit/machine_lookup.hpp"

#include <algorithm>

namespace vt::demo {
namespace {
response unauthorized(std::string_view message, std::string_view code) {
  return error_response(http::status::unauthorized, message, code);
}

// Two distinct 401 codes: "unauthorized" when no usable Bearer header exists, "invalid_token" when
// verify_access_token rejects it against the configured signing key at the request's time.
std::expected<access_claims, response> verified_claims(service_state& state, const route_request& rr) {
  auto token = bearer_token(rr);
  if (!token) return std::unexpected(unauthorized("Authentication required.", "unauthorized"));
  auto claims = verify_access_token(*token, state.settings.jwt_signing_key, rr.now);
  if (!claims)
    return std::unexpected(unauthorized("The access token is invalid or has expired.", "invalid_token"));
  return *claims;
}

// Reads the machine and the body the route asked for, then answers.
response answer_call(service_state& state, route_call& call, reads what, const call_handler& answer) {
  // The machine is read before the body, so a call with an unknown {vmId} and a malformed body
  // answers 404, not 400.
  if (what == reads::machine || what == reads::machine_and_body) {
    auto vm = find_vm(state, call.rr);
    if (!vm) return std::move(vm.error());
    call.vm = std::move(*vm);
  }
  if (what == reads::body || what == reads::machine_and_body) {
    auto body = read_json_body(call.rr);
    if (!body) return std::move(body.error());
    call.body = std::move(*body);
  }
  // With reads::nothing the handler runs straight away.
  return answer(call);
}
}  // namespace

// Exact string equality against the account's list; an empty list holds nothing.
bool caller::holds(std::string_view capability) const {
  return std::ranges::find(capabilities, capability) != capabilities.end();
}

std::optional<std::string> bearer_token(const route_request& rr) {
  auto h = rr.header(http::field::authorization);
  constexpr std::string_view prefix = "Bearer ";
  // The prefix is case-sensitive and needs at least one character after it: "Bearer " alone or
  // "bearer abc" give nullopt; the rest is not trimmed, so "Bearer  abc" yields " abc".
  if (h.size() <= prefix.size() || !h.starts_with(prefix)) return std::nullopt;
  return std::string{h.substr(prefix.size())};
}

std::optional<response> refusal(const caller& who, const access_rule& rule) {
  // check_access's refusal text becomes the 403 message; an empty any_capability means no
  // capability is needed, otherwise holding any one listed capability is enough.
  if (auto refused = check_access(who.claims.role, who.tabs, rule))
    return error_response(http::status::forbidden, *refused, "forbidden");
  // Capabilities live in the account, not the token: checked here, after role and tab.
  if (!rule.any_capability.empty() &&
      std::ranges::none_of(rule.any_capability, [&](const std::string& cap) { return who.holds(cap); }))
    return error_response(http::status::forbidden, rule.capability_refusal, "forbidden");
  return std::nullopt;
}

std::expected<caller, response> authorize_admin(service_state& state, const route_request& rr,
                                                const access_rule& rule) {
  auto claims = verified_claims(state, rr);
  if (!claims) return std::unexpected(std::move(claims.error()));
  // The admin-role test uses the token's role, before any account lookup.
  if (!is_admin_role(claims->role))
    return std::unexpected(error_response(
        http::status::forbidden, "This account cannot use the administration console.", "forbidden"));
  auto admin = state.accounts.find_admin(claims->sub);
  // An unknown account and a non-Active one get the same 401 account_inactive.
  if (!admin || admin->status != "Active")
    return std::unexpected(unauthorized("The account is not active.", "account_inactive"));
  // An account with no stored capabilities gets an empty list, so any rule naming capabilities
  // then refuses it.
  caller c{*claims, state.accounts.tab_map(claims->sub),
           state.accounts.capabilities(claims->sub).value_or(std::vector<std::string>{})};
  // The stored role wins over the token's: a demoted account loses rights at once.
  c.claims.role = admin->role;
  if (auto refused = refusal(c, rule)) return std::unexpected(std::move(*refused));
  return c;
}

std::expected<employee_account, response> authorize_employee(service_state& state, const route_request& rr) {
  auto claims = verified_claims(state, rr);
  if (!claims) return std::unexpected(std::move(claims.error()));
  // A valid token of another role is answered like a bad token, 401 invalid_token, not 403.
  if (claims->role != "Employee")
    return std::unexpected(unauthorized("The access token is invalid or has expired.", "invalid_token"));
  auto emp = state.accounts.find_employee(claims->sub);
  if (!emp || emp->status != "Active")
    return std::unexpected(unauthorized("The account is not active.", "account_inactive"));
  return *emp;
}

route_handler route_kit::guarded(const access_rule& rule, reads what, call_handler answer) const {
  // state is held by reference, so the service_state behind this route_kit must outlive every
  // handler it makes; rule and answer are copied in.
  return [&state = m_state, rule, what, answer = std::move(answer)](const route_request& rr) -> response {
    auto who = authorize_admin(state, rr, rule);
    if (!who) return std::move(who.error());
    // employee, vm and body start empty; answer_call fills vm and body only as `what` asks.
    route_call call{rr, std::move(*who), {}, {}, {}};
    return answer_call(state, call, what, answer);
  };
}

route_handler route_kit::employee(reads what, call_handler answer) const {
  return [&state = m_state, what, answer = std::move(answer)](const route_request& rr) -> response {
    auto emp = authorize_employee(state, rr);
    if (!emp) return std::move(emp.error());
    route_call call{rr, {}, std::move(*emp), {}, {}};
    return answer_call(state, call, what, answer);
  };
}

route_handler route_kit::open(reads what, call_handler answer) const {
  return [&state = m_state, what, answer = std::move(answer)](const route_request& rr) -> response {
    // No authentication: who and employee stay default-constructed.
    route_call call{rr, {}, {}, {}, {}};
    return answer_call(state, call, what, answer);
  };
}
}  // namespace vt::demo
