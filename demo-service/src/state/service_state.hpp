#pragma once
// All shared state of the stand-in, each store behind its own mutex.
#include "config/settings.hpp"
#include "state/account_store.hpp"
#include "state/activity_book.hpp"
#include "state/activity_sources.hpp"
#include "state/approval_store.hpp"
#include "state/audit_store.hpp"
#include "state/category_rules.hpp"
#include "state/certificate_store.hpp"
#include "state/fleet_store.hpp"
#include "state/guard_store.hpp"
#include "state/machine_cascade.hpp"
#include "state/policy_store.hpp"
#include "state/portal_store.hpp"
#include "state/presence_store.hpp"
#include "state/rate_limiter.hpp"
#include "state/report_store.hpp"
#include "state/session_store.hpp"
#include "state/test_control_state.hpp"
#include "state/timed_access_store.hpp"
#include "state/viewing_store.hpp"
#include "state/violation_store.hpp"
#include "state/vm_secrets_store.hpp"
#include "state/watch_store.hpp"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace vt::demo {

struct state_config {
  std::uint64_t seed = 20240611;
  std::size_t fleet_size = 40;
  std::chrono::seconds access_token_lifetime{15 * 60};
  std::chrono::seconds refresh_token_lifetime{14 * 24 * 3600};
  int login_failures_allowed = 5;
  std::chrono::seconds login_window{60};
};

struct service_state {
  service_state(service_settings s, state_config c);

  // Back to the seed: fleet, accounts, sessions, rate limits, injected faults,
  // then every reset hook (the hub registers one).
  void reset();

  // Removes the machine from the fleet, then every store forgets it (its audit
  // events stay: the trail outlives the machine). False when the fleet lacks it.
  bool delete_machine(const std::string& vm_id);

  const service_settings settings;  // read-only after start
  const state_config config;
  fleet_store fleet;
  account_store accounts;
  portal_store portal;  // the employee portal's mail, reset tokens and clock
  session_store admin_sessions;
  rate_limiter login_limiter;
  test_control_state test_control;
  watch_store watch;
  violation_store violations;
  policy_store policies;  // the maintenance list and the lockout switch follow from them
  audit_store audit;
  approval_store approvals;  // after audit: its timers record there
  vm_secrets_store vm_secrets;
  certificate_store certificates;
  viewing_store viewing;  // the viewing service (with the hub) resets and cascades it
  presence_store presence;
  category_rule_book category_rules;
  activity_book activity;  // categorised by category_rules at answer time
  report_store reports;
  timed_access_store timed_access;
  // Web filters, approved GitHub accounts, org tokens, guard statuses.
  guard_store guard;
  activity_sources activity_feeds;                 // the hub and the media archive fill these in
  std::vector<std::function<void()>> reset_hooks;  // add before the listener starts
  machine_cascade machine_forgetting;              // stores outside this struct add theirs too
  // Tells the status connections that a machine's state changed (the hub sets it;
  // without a hub nothing is sent). Call it after the store's lock is released.
  std::function<void(const vm_record&)> status_publisher;

private:
  // The seeded history and secrets of the fleet, and the employee accounts bound
  // to their machines (the settings file names each account's machine by position).
  void seed_fleet_extras(std::chrono::system_clock::time_point now);
};
}  // namespace vt::demo
