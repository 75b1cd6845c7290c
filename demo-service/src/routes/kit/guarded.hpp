#pragma once
// The one prologue of every route: who calls (bearer token, account, access rule)
// and what the handler reads (the {vmId} machine, a JSON object body). A handler
// states that once and gets a route_call with all of it checked.
#include "auth/jwt.hpp"
#include "http/json_response.hpp"
#include "http/router.hpp"
#include "routes/kit/access_rules.hpp"
#include "state/service_state.hpp"

#include <expected>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vt::demo {

struct caller {
  access_claims claims;
  std::map<std::string, std::string> tabs;
  std::vector<std::string> capabilities;

  bool holds(std::string_view capability) const;
};

// The bearer token of the call, or nullopt. Accepts only "Bearer <token>".
std::optional<std::string> bearer_token(const route_request& rr);

// 401 for a missing/bad/expired token or an unknown/disabled account, 403 when
// the rule refuses the caller's role, tab level or capabilities.
std::expected<caller, response> authorize_admin(service_state& state, const route_request& rr,
                                                const access_rule& rule = rules::signed_in);
// The same for the employee portal's accounts.
std::expected<employee_account, response> authorize_employee(service_state& state, const route_request& rr);

// The 403 answer when the rule refuses an already admitted caller (rules that
// depend on what the call asks for), else nullopt.
std::optional<response> refusal(const caller& who, const access_rule& rule);

enum class reads { nothing, machine, body, machine_and_body };

// What a guarded handler is given.
struct route_call {
  const route_request& rr;
  caller who;                 // an administrator route's caller
  employee_account employee;  // an employee route's caller
  vm_record vm;               // with reads::machine…
  json body;                  // with reads::…body: a JSON object
};
using call_handler = std::function<response(const route_call&)>;
// A handler written as a plain function of the shared state and the call.
using state_handler = response (*)(service_state&, const route_call&);

class route_kit {
public:
  explicit route_kit(service_state& state) : m_state(state) {}

  // Answers only a caller the rule admits, then reads what it says, in that order.
  route_handler guarded(const access_rule& rule, reads what, call_handler answer) const;
  route_handler guarded(const access_rule& rule, call_handler answer) const {
    return guarded(rule, reads::nothing, std::move(answer));
  }
  route_handler guarded(const access_rule& rule, state_handler answer) const {
    return guarded(rule, [&state = m_state, answer](const route_call& c) { return answer(state, c); });
  }
  // The employee portal: a signed-in, active employee.
  route_handler employee(call_handler answer) const { return employee(reads::nothing, std::move(answer)); }
  route_handler employee(reads what, call_handler answer) const;
  route_handler employee(reads what, state_handler answer) const {
    return employee(what, [&state = m_state, answer](const route_call& c) { return answer(state, c); });
  }
  // No caller to check (sign-in itself, test control); still reads what it says.
  route_handler open(reads what, call_handler answer) const;

private:
  service_state& m_state;
};
}  // namespace vt::demo
