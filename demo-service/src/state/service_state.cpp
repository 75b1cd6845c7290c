#include "state/service_state.hpp"

namespace vt::demo {

service_state::service_state(service_settings s, state_config c)
    : settings(std::move(s)), config(c), fleet(c.seed, c.fleet_size), accounts(settings),
      admin_sessions(c.refresh_token_lifetime), login_limiter(c.login_failures_allowed, c.login_window), watch(c.seed) {
  watch.reset(fleet.snapshot(), std::chrono::system_clock::now());
}

void service_state::reset() {
  fleet.reset();
  watch.reset(fleet.snapshot(), std::chrono::system_clock::now());
  accounts.reset();
  admin_sessions.reset();
  login_limiter.reset();
  test_control.reset();
  for (auto& hook : reset_hooks)
    hook();
}
} // namespace vt::demo
