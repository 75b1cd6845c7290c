// Deleting a machine: every store that keeps something of it forgets it, and the
// calls answer as if it had never held anything.
#include "../unit/service_fixture.hpp"
#include "media/media_service.hpp"

#include <gtest/gtest.h>

namespace vt::demo::media {
namespace {
using vt::demo::testing::service_fixture;
using json = nlohmann::json;

TEST(MachineDeletion, takes_the_machines_media_secrets_certificates_presence_and_violations_with_it) {
  service_fixture f(16);
  auto media = start_media(*f.state);
  add_family(f.ctx, media_routes(media), true);
  auto token = f.sign_in("super@example.test", "super-pw");
  // The third machine has no employee account, seeded media and a violation.
  auto vm = *f.state->fleet.at(2);
  // The next machine serves as a control whose stores must come through the deletion unchanged.
  auto neighbour = *f.state->fleet.at(3);
  f.state->vm_secrets.set_uninstall_password(vm.id, "Varnel-forget1");
  f.state->vm_secrets.issue_token(vm.id, f.now);
  f.state->certificates.issue(vm, f.now);
  f.state->presence.set(vm.id, {"LiveMonitoringActive", 7});
  // Counts this machine's items in the media store directly, without going through HTTP.
  auto held_by = [&](const std::string& id) {
    auto items = media->store().items();
    return std::count_if(items.begin(), items.end(), [&](const media_item& m) { return m.vm_id == id; });
  };
  // Counts archiver pending items of both kinds that match by machine id or by employee name. An
  // item that dropped its id but kept its name would still be counted.
  auto listed = [&](const vm_record& machine) {
    std::size_t n = 0;
    for (const char* kind : {"Recording", "Screenshot"}) {
      auto page = service_fixture::body(
          f.get(std::string{"/api/media-archive/pending?kind="} + kind + "&limit=500", token));
      for (const auto& it : page["items"])
        n += it["virtualMachineId"] == machine.id || it["employeeName"] == machine.employee_name;
    }
    return n;
  };
  // These preconditions make sure each store holds something first, so the empty checks after the
  // deletion show removal rather than nothing seeded.
  ASSERT_GT(held_by(vm.id), 0);
  ASSERT_GT(listed(vm), 0u);
  ASSERT_FALSE(f.state->certificates.list(vm.id).empty());
  ASSERT_FALSE(f.state->violations.violations(std::nullopt, vm.id).empty());
  // The neighbour's counts are taken before the deletion so they can be compared afterwards.
  const auto neighbour_media = held_by(neighbour.id);
  const auto neighbour_certificates = f.state->certificates.list(neighbour.id).size();

  auto res = f.call(http::verb::delete_, "/api/vms/" + vm.id, {}, {{"Authorization", "Bearer " + token}}).res;
  ASSERT_EQ(res.result_int(), 204) << res.body();

  EXPECT_FALSE(f.state->fleet.get(vm.id));
  EXPECT_EQ(held_by(vm.id), 0);
  EXPECT_EQ(listed(vm), 0u);
  EXPECT_FALSE(f.state->vm_secrets.uninstall_password(vm.id));
  EXPECT_EQ(f.state->vm_secrets.live_token_count(vm.id, f.now), 0u);
  EXPECT_TRUE(f.state->certificates.list(vm.id).empty());
  // The presence value of 7 set earlier must no longer be reported for the deleted machine.
  EXPECT_NE(f.state->presence.of(vm).active_viewer_count, 7);
  EXPECT_TRUE(f.state->violations.violations(std::nullopt, vm.id).empty());
  // Clearing media of the deleted machine answers 404, as for a machine that never existed. The
  // far-future cut-off means only the machine's existence decides the answer.
  auto clear = f.call(http::verb::post, "/api/vms/" + vm.id + "/media/clear",
                      R"({"asOfUtc":"2999-01-01T00:00:00Z"})", {{"Authorization", "Bearer " + token}})
                   .res;
  EXPECT_EQ(clear.result_int(), 404) << clear.body();
  // The neighbour keeps everything, and the trail keeps the deletion.
  EXPECT_EQ(held_by(neighbour.id), neighbour_media);
  EXPECT_EQ(f.state->certificates.list(neighbour.id).size(), neighbour_certificates);
  audit_filter trail;
  trail.vm_id = vm.id;
  trail.event_type = "VmDeleted";
  // Exactly one VmDeleted event is recorded for this machine id.
  EXPECT_EQ(f.state->audit.query(trail).total_count, 1u);
}

TEST(MachineDeletion, a_refused_deletion_forgets_nothing) {
  service_fixture f(16);
  auto media = start_media(*f.state);
  add_family(f.ctx, media_routes(media), true);
  auto token = f.sign_in("super@example.test", "super-pw");
  auto vm = *f.state->fleet.at(0);  // its employee account is attached
  auto before = media->store().items().size();
  auto certificates = f.state->certificates.list(vm.id).size();
  auto res = f.call(http::verb::delete_, "/api/vms/" + vm.id, {}, {{"Authorization", "Bearer " + token}}).res;
  // An attached employee account makes the service refuse with 409, and the media and certificate
  // counts below must not change.
  ASSERT_EQ(res.result_int(), 409) << res.body();
  EXPECT_EQ(media->store().items().size(), before);
  EXPECT_EQ(f.state->certificates.list(vm.id).size(), certificates);
}
}  // namespace
}  // namespace vt::demo::media
