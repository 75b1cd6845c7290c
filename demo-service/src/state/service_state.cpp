/*
 * Builds every store from the settings and the seed, seeds the per-machine data from one fleet
 * snapshot, and wires the machine cascade. Deleting a machine removes it from the fleet and then
 * calls each registered forget callback. Reset puts the fleet back first, reseeds the stores from
 * it, then runs the reset hooks.
 */
#include "state/service_state.hpp"

namespace vt::demo {

// Members are built in declaration order, so audit exists before approvals receives it, and
// viewing and category_rules exist before presence and activity, which hold references to them.
service_state::service_state(service_settings s, state_config c)
    : settings(std::move(s)),
      config(c),
      fleet(c.seed, c.fleet_size),
      accounts(settings),
      admin_sessions(c.refresh_token_lifetime),
      login_limiter(c.login_failures_allowed, c.login_window),
      violations(c.seed),
      policies(c.seed),
      audit(c.seed),
      approvals(c.seed, audit),
      vm_secrets(c.seed),
      certificates(c.seed),
      presence(viewing),
      activity(c.seed, category_rules),
      timed_access(c.seed),
      guard(c.seed, settings.jwt_signing_key) {
  viewing.set_default_ice_servers(settings.streaming.ice_servers);
  // Violations and policies are seeded from the fleet as it was first generated.
  violations.reset(fleet.snapshot(), std::chrono::system_clock::now());
  policies.reset(fleet.snapshot(), std::chrono::system_clock::now());
  seed_fleet_extras(std::chrono::system_clock::now());
  // Each store that keys data by machine registers its forget callback here. A store without a
  // line here keeps its data after delete_machine.
  machine_forgetting.on_forget([this](const std::string& id) { vm_secrets.forget(id); });
  machine_forgetting.on_forget([this](const std::string& id) { certificates.forget(id); });
  machine_forgetting.on_forget([this](const std::string& id) { presence.forget(id); });
  machine_forgetting.on_forget([this](const std::string& id) { violations.forget(id); });
  machine_forgetting.on_forget([this](const std::string& id) { policies.forget(id); });
  machine_forgetting.on_forget([this](const std::string& id) { approvals.forget(id); });
  machine_forgetting.on_forget([this](const std::string& id) { activity.forget(id); });
  machine_forgetting.on_forget([this](const std::string& id) { reports.forget(id); });
  machine_forgetting.on_forget([this](const std::string& id) { timed_access.forget(id); });
  machine_forgetting.on_forget([this](const std::string& id) { guard.forget(id); });
}

bool service_state::delete_machine(const std::string& vm_id) {
  // Nothing is forgotten when the fleet did not hold the machine.
  if (!fleet.remove(vm_id)) return false;
  machine_forgetting.forget(vm_id);
  return true;
}

void service_state::seed_fleet_extras(std::chrono::system_clock::time_point now) {
  // A negative vm_index leaves the employee unbound, as does a position where fleet.at finds no
  // machine.
  for (const auto& e : settings.employees)
    if (e.vm_index >= 0)
      if (auto vm = fleet.at(static_cast<std::size_t>(e.vm_index)))
        fleet.set_employee_account(vm->id, e.id, e.display_name);
  // The snapshot is taken after the accounts are bound, so the stores reset below see the employee
  // accounts.
  auto machines = fleet.snapshot();
  std::vector<std::string> admin_ids;
  for (const auto& a : settings.administrators) admin_ids.push_back(a.id);
  audit.reset(machines, admin_ids, now);
  approvals.reset(machines);
  vm_secrets.reset(machines);
  certificates.reset(machines, now);
  presence.reset();
  timed_access.reset(machines, now);
  guard.reset(machines, now);
}

void service_state::reset() {
  // The fleet goes first, since the stores reseeded next read its snapshot.
  fleet.reset();
  violations.reset(fleet.snapshot(), std::chrono::system_clock::now());
  policies.reset(fleet.snapshot(), std::chrono::system_clock::now());
  seed_fleet_extras(std::chrono::system_clock::now());
  accounts.reset();
  portal.reset();
  admin_sessions.reset();
  login_limiter.reset();
  test_control.reset();
  category_rules.reset();
  reports.clear();
  // Hooks run last, once every store is back at its seed.
  for (auto& hook : reset_hooks) hook();
}
}  // namespace vt::demo
