/*
 * Tests hub_state on its own, using fake_peer objects that record what they are sent and count how
 * often they are aborted. It checks connection negotiation, one-time token claims with expiry, and
 * the administrator role check. It also covers broadcasts to the status group and to named groups,
 * drop_all, and the refusal window. One test shows that joining does not keep a peer alive: a peer
 * whose last shared_ptr is gone is skipped and no longer counted.
 */
#include "hub/hub_protocol.hpp"
#include "hub/hub_state.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace vt::demo {
namespace {
using json = nlohmann::json;
using namespace std::chrono_literals;

struct fake_peer : hub_peer {
  explicit fake_peer(std::string id) : id(std::move(id)) {}
  const std::string& connection_id() const override { return id; }
  // Each record is copied into received, so tests can compare it with a string directly.
  void send(std::shared_ptr<const std::string> record) override { received.push_back(*record); }
  void abort() override { ++aborted; }
  std::string id;
  std::vector<std::string> received;
  int aborted = 0;
};

const hub_principal admin{"admin-1", "Administrator", "Ada"};
const hub_principal monitor{"admin-2", "ReadOnlyMonitor", "Mo"};
const hub_principal employee{"emp-1", "Employee", "Eve"};
// An arbitrary instant 100 h after the clock's epoch; only the offsets from it matter.
const auto t0 = hub_state::clock::time_point{} + 100h;

TEST(hub_state_negotiation, each_negotiation_gets_fresh_unguessable_ids) {
  hub_state s;
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) {
    auto n = s.negotiate(admin, t0);
    EXPECT_EQ(n.connection_id.size(), 22u);
    // Ids and tokens share one set, so a clash between an id and a token would also fail.
    EXPECT_TRUE(seen.insert(n.connection_id).second);
    EXPECT_TRUE(seen.insert(n.connection_token).second);
  }
}

TEST(hub_state_negotiation, a_token_is_claimed_once_by_its_own_user) {
  hub_state s;
  auto n = s.negotiate(admin, t0);
  hub_state::claim_error err{};
  // A claim by the wrong subject fails with other_user and does not use up the token, since its
  // owner then claims it.
  EXPECT_FALSE(s.claim(n.connection_token, "someone-else", t0, &err));
  EXPECT_EQ(err, hub_state::claim_error::other_user);
  auto c = s.claim(n.connection_token, admin.subject, t0, &err);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->connection_id, n.connection_id);
  EXPECT_EQ(c->user.role, "Administrator");
  // A successful claim uses up the token, so a repeat claim sees it as unknown.
  EXPECT_FALSE(s.claim(n.connection_token, admin.subject, t0, &err));
  EXPECT_EQ(err, hub_state::claim_error::unknown_token);
}

struct expiry_case {
  const char* name;
  std::chrono::seconds after;
  bool claimable;
};
class negotiation_expiry : public ::testing::TestWithParam<expiry_case> {};

TEST_P(negotiation_expiry, an_unused_token_lapses_after_its_lifetime) {
  // The lifetime is 60 s, and a token is claimable only before it ends: 59 s succeeds, 60 s fails.
  hub_state s{60s};
  auto n = s.negotiate(admin, t0);
  EXPECT_EQ(s.claim(n.connection_token, admin.subject, t0 + GetParam().after).has_value(),
            GetParam().claimable);
}
INSTANTIATE_TEST_SUITE_P(table, negotiation_expiry,
                         ::testing::Values(expiry_case{"at_once", 0s, true},
                                           expiry_case{"after_59_s", 59s, true},
                                           expiry_case{"after_60_s", 60s, false},
                                           expiry_case{"an_hour_later", 3600s, false}),
                         [](const auto& i) { return std::string{i.param.name}; });

TEST(hub_state_roles, only_the_three_administrator_roles_count_as_administrators) {
  for (auto r : {"SuperAdministrator", "Administrator", "ReadOnlyMonitor"})
    EXPECT_TRUE(is_administrator_role(r)) << r;
  // The match is exact and case-sensitive, so an empty string, "administrator" and "Admin" are all
  // refused.
  for (auto r : {"Employee", "", "administrator", "Admin"}) EXPECT_FALSE(is_administrator_role(r)) << r;
}

TEST(hub_state_broadcast, reaches_every_administrator_connection_and_nobody_else) {
  hub_state s;
  auto a = std::make_shared<fake_peer>("a");
  auto m = std::make_shared<fake_peer>("m");
  auto e = std::make_shared<fake_peer>("e");
  s.join(a, admin);
  s.join(m, monitor);
  s.join(e, employee);
  EXPECT_EQ(s.connection_count(), 3u);
  // All three peers count as connections, but only the two administrator roles are in the status
  // group.
  EXPECT_EQ(s.group_size(hub_status_group), 2u);

  auto n = s.broadcast(hub_status_group, "VmStatusChanged", json::array({json{{"id", "vm-1"}}}));
  EXPECT_EQ(n, 2u);
  ASSERT_EQ(a->received.size(), 1u);
  // Each recipient gets the same text that hub_invocation_record builds.
  EXPECT_EQ(a->received[0], hub_invocation_record("VmStatusChanged", json::array({json{{"id", "vm-1"}}})));
  EXPECT_EQ(m->received, a->received);
  EXPECT_TRUE(e->received.empty());
}

TEST(hub_state_broadcast, a_connection_that_left_or_died_receives_nothing) {
  hub_state s;
  auto a = std::make_shared<fake_peer>("a");
  auto b = std::make_shared<fake_peer>("b");
  s.join(a, admin);
  s.join(b, admin);
  s.leave("a");
  {
    auto c = std::make_shared<fake_peer>("c");
    s.join(c, admin);
  }  // gone without leaving
  // Only b receives the broadcast: a left, and c no longer exists.
  EXPECT_EQ(s.broadcast(hub_status_group, "X", json::array()), 1u);
  EXPECT_TRUE(a->received.empty());
  EXPECT_EQ(b->received.size(), 1u);
  EXPECT_EQ(s.connection_count(), 1u);
}

TEST(hub_state_groups, named_groups_receive_their_own_broadcasts) {
  hub_state s;
  auto a = std::make_shared<fake_peer>("a");
  auto b = std::make_shared<fake_peer>("b");
  s.join(a, employee);
  s.join(b, employee);
  s.add_to_group("a", "session-1");
  // Adding an unknown connection id changes nothing, so the group size stays 1.
  s.add_to_group("nobody", "session-1");
  EXPECT_EQ(s.group_size("session-1"), 1u);
  EXPECT_EQ(s.broadcast("session-1", "Answer", json::array({"sdp"})), 1u);
  EXPECT_EQ(a->received.size(), 1u);
  EXPECT_TRUE(b->received.empty());
  s.remove_from_group("a", "session-1");
  EXPECT_EQ(s.broadcast("session-1", "Answer", json::array({"sdp"})), 0u);
  // A group that was never created reaches 0 connections.
  EXPECT_EQ(s.broadcast("no-such-group", "Answer", json::array()), 0u);
}

TEST(hub_state_drop, drop_all_aborts_every_open_connection) {
  hub_state s;
  auto a = std::make_shared<fake_peer>("a");
  auto e = std::make_shared<fake_peer>("e");
  s.join(a, admin);
  s.join(e, employee);
  // drop_all returns how many connections it aborted, and it aborts each one exactly once.
  EXPECT_EQ(s.drop_all(), 2u);
  EXPECT_EQ(a->aborted, 1);
  EXPECT_EQ(e->aborted, 1);
}

TEST(hub_state_refusal, connections_are_refused_until_the_set_time) {
  hub_state s;
  EXPECT_FALSE(s.refusing(t0));
  s.refuse_until(t0 + 10s);
  EXPECT_TRUE(s.refusing(t0));
  EXPECT_TRUE(s.refusing(t0 + 9s));
  // Refusal stops exactly at the set time; the end is exclusive.
  EXPECT_FALSE(s.refusing(t0 + 10s));
  // Setting an earlier time ends the refusal at once.
  s.refuse_until(t0);
  EXPECT_FALSE(s.refusing(t0));
}

}  // namespace
}  // namespace vt::demo
