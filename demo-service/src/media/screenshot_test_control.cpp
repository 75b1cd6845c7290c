// Test control of screenshot browsing: many screenshots for one workstation at once,
// to measure the browsing calls against a machine that holds a lot.
#include "media/media_seed.hpp"
#include "media/media_service.hpp"
#include "media/screen_activity.hpp"
#include "routes/kit/guarded.hpp"
#include "routes/kit/json_body.hpp"
#include "routes/kit/machine_lookup.hpp"
#include "routes/kit/whole_number.hpp"

#include <map>

namespace vt::demo::media {
namespace {
// Upper limit on how many screenshots one call may add.
constexpr std::uint64_t max_added = 200'000;

// `count` screenshots spread evenly over the last `days` days, already saved unless asked.
std::vector<media_item> spread_screenshots(const vm_record& vm, std::size_t count, int days, bool pending,
                                           sys_time now, seeded_random& rnd, media_library& library) {
  using namespace std::chrono;
  const auto choices = activity_choices(vm.department);
  // The day count is converted to the clock's duration so it can be divided into equal steps
  // below.
  const auto span = duration_cast<system_clock::duration>(std::chrono::days{days});
  // Caches one picture per activity choice, keyed by its address in the static table, so each
  // distinct choice is rendered once and shared by every screenshot that draws it.
  std::map<const activity_choice*, std::shared_ptr<const std::string>> pictures;
  std::vector<media_item> out;
  out.reserve(count);
  for (std::size_t n = 0; n < count; ++n) {
    media_item it;
    it.id = rnd.uuid();
    it.kind = media_kind::screenshot;
    it.vm_id = vm.id;
    it.vm_name = vm.name;
    it.employee_name = vm.employee_name;
    // Even spacing: captured = now − span + (span / count) × n. With 10 days and count 4, the step
    // is 2.5 days and captures fall at now − 10 d, −7.5 d, −5 d and −2.5 d; the newest is one step
    // before now, and the step is truncated by integer division.
    it.captured = now - span + span / static_cast<long long>(count) * static_cast<long long>(n);
    it.file_extension = "jpg";
    it.key = dated_screenshot_key(rnd, vm, it.captured);
    const auto& doing = pick_activity(choices, rnd);
    it.activity = to_activity(doing);
    auto& picture = pictures[&doing];
    // The picture is drawn from the first screenshot that chooses this activity, so later ones
    // reuse that machine time's desktop.
    if (!picture) picture = library.screenshot(scene_of(it));
    it.blob = make_blob(picture, container::jpeg, "VarnelTeam screenshot " + it.key, 0);
    // Unless pending was asked for, every screenshot is marked saved at request time.
    if (!pending) {
      it.saved_utc = now;
      it.saved_device = "IT-ADMIN-PC02";
    }
    out.push_back(std::move(it));
  }
  return out;
}
}  // namespace

route_table screenshot_test_control(const std::shared_ptr<media_service>& media) {
  const route_kit kit{media->shared()};
  return {
      {http::verb::post, "/__test/media/screenshots",
       kit.open(reads::body,
                [media](const route_call& c) {
                  const auto& b = c.body;
                  auto& state = media->shared();
                  auto fleet = state.fleet.snapshot();
                  auto vm_id = text_member(b, "virtualMachineId");
                  // Without virtualMachineId the first machine of the fleet is used; an empty
                  // fleet is answered here, and an unknown id through find_vm's error.
                  if (!vm_id && fleet.empty()) return bad_request("The fleet is empty.");
                  auto vm = find_vm(state, vm_id.value_or(fleet.empty() ? "" : fleet.front().id));
                  if (!vm) return vm.error();
                  auto count = required_whole(b, "count", {1, max_added},
                                              "\"count\" must be a whole number from 1 to 200000.");
                  if (!count) return count.error();
                  auto days =
                      member_whole(b, "days", {1, 365}, "\"days\" must be a whole number from 1 to 365.");
                  if (!days) return days.error();
                  bool pending = false;
                  if (auto p = b.find("pending"); p != b.end()) {
                    if (!p->is_boolean()) return bad_request("\"pending\" must be true or false.");
                    pending = p->get<bool>();
                  }
                  // Mixing the request time into the configured seed gives each call its own ids
                  // and keys, so repeated calls do not collide.
                  seeded_random rnd{state.config.seed ^
                                    static_cast<std::uint64_t>(c.rr.now.time_since_epoch().count())};
                  auto& store = media->store();
                  // days defaults to 10 when absent.
                  auto items = spread_screenshots(*vm, *count, static_cast<int>(days->value_or(10)), pending,
                                                  c.rr.now, rnd, media->library());
                  if (auto added = store.add(std::move(items)); !added)
                    return error_response(http::status::conflict, added.error(), "conflict");
                  // A page of size 0 is asked for only its total, the machine's screenshot count
                  // after the add.
                  auto held = store.newest(media_kind::screenshot, vm->id, 0, 0).total;
                  // Reports the requested count alongside the machine's new total.
                  return json_response(http::status::ok, {{"added", *count}, {"machineTotal", held}});
                })},
  };
}
}  // namespace vt::demo::media
