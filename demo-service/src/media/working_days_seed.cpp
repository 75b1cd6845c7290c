#include "media/working_days_seed.hpp"

#include "media/media_seed.hpp"
#include "media/screen_activity.hpp"

#include <algorithm>
#include <map>
#include <stdexcept>

namespace vt::demo::media {
namespace {
using namespace std::chrono;

constexpr auto saved_after = minutes{40};  // the archiver runs through the day on another computer
constexpr std::size_t pending_screenshots = 3, pending_recordings = 1;
constexpr int clip_minutes = 5;

sys_time at(sys_days day, int minute_of_day, int second) {
  return time_point_cast<system_clock::duration>(day + minutes{minute_of_day} + seconds{second});
}

media_item base_item(seeded_random& rnd, media_kind kind, const vm_record& vm, sys_time captured,
                     sys_time now) {
  media_item it;
  it.id = rnd.uuid();
  it.kind = kind;
  it.vm_id = vm.id;
  it.vm_name = vm.name;
  it.employee_name = vm.employee_name;
  it.captured = captured;
  it.file_extension = kind == media_kind::recording ? "mp4" : "jpg";
  it.saved_utc = std::min(captured + saved_after, now);
  it.saved_device = "IT-ADMIN-PC02";
  return it;
}

// A screenshot about every minute from arrival to leaving, fewer on a day whose screen
// stood still more often (an unchanged screen is not stored again), none over lunch.
void screenshots_of_day(seeded_random& rnd, const vm_record& vm, sys_days day, sys_time now,
                        std::span<const activity_choice> choices, std::vector<media_item>& out) {
  const int arrive = 8 * 60 + rnd.range(0, 45), leave = 17 * 60 + rnd.range(0, 45);
  const int lunch = 12 * 60 + rnd.range(0, 30), lunch_end = lunch + rnd.range(30, 45);
  const int still = rnd.range(10, 30);  // percent of minutes with nothing new
  const activity_choice* doing = &pick_activity(choices, rnd);
  for (int minute = arrive; minute < leave; ++minute) {
    if (minute >= lunch && minute < lunch_end) continue;
    if (rnd.chance(still)) continue;
    auto captured = at(day, minute, rnd.range(0, 59)) + milliseconds{rnd.range(0, 999)};
    if (captured > now - minutes{2}) return;
    if (rnd.chance(12)) doing = &pick_activity(choices, rnd);  // people stay with a task a while
    auto it = base_item(rnd, media_kind::screenshot, vm, captured, now);
    it.key = dated_screenshot_key(rnd, vm, captured);
    it.activity = to_activity(*doing);
    // Now and then a picture is lost (storage trouble) while its activity record stays.
    if (rnd.below(600) == 0) it.image_gone = true;
    out.push_back(std::move(it));
  }
}

// Five-minute clips back to back while a recording window is open (mid-morning and
// mid-afternoon), and now and then one an administrator asked for.
void recordings_of_day(seeded_random& rnd, const vm_record& vm, sys_days day, sys_time now,
                       const std::vector<clip_info>& clips, std::vector<media_item>& out) {
  auto add = [&](sys_time started, int seconds_long, recording_trigger trigger) {
    if (started + seconds{seconds_long} > now) return;
    const auto& clip = clips[rnd.below(clips.size())];
    auto it = base_item(rnd, media_kind::recording, vm, started, now);
    it.key = recording_key(rnd, vm, started, trigger == recording_trigger::on_demand ? "-ondemand" : "");
    it.duration_seconds = seconds_long;
    it.trigger = trigger;
    // About 160 kbit/s of a mostly still desktop.
    auto bytes = static_cast<std::size_t>(seconds_long) * static_cast<std::size_t>(rnd.range(16'000, 26'000));
    it.blob = make_blob(clip.bytes, container::mp4, "VarnelTeam recording " + it.key, bytes);
    out.push_back(std::move(it));
  };
  for (int window_start : {9 * 60 + rnd.range(0, 30), 14 * 60 + rnd.range(0, 30)}) {
    const int clips_in_window = rnd.range(14, 20);
    auto start = at(day, window_start, rnd.range(0, 59));
    for (int n = 0; n < clips_in_window; ++n)
      add(start + minutes{clip_minutes * n}, clip_minutes * 60, recording_trigger::scheduled);
  }
  for (int n = rnd.range(0, 2); n > 0; --n)
    add(at(day, rnd.range(10 * 60, 16 * 60), rnd.range(0, 59)), rnd.range(45, 900),
        recording_trigger::on_demand);
}
}  // namespace

const vm_record* busy_machine(const std::vector<vm_record>& fleet) {
  auto f = std::ranges::find_if(fleet, [](const vm_record& vm) { return !vm.employee_name.empty(); });
  return f == fleet.end() ? nullptr : &*f;
}

std::vector<media_item> working_days_media(const vm_record& vm, std::uint64_t seed, sys_time now,
                                           media_library& library) {
  const auto& clips = library.clips();
  if (clips.empty()) throw std::logic_error("the service was built without recordings");
  seeded_random rnd{seed ^ 0x776F726B5F646179ull ^ text_seed(vm.id)};
  const auto choices = activity_choices(vm.department);
  std::vector<media_item> out;
  const auto today = floor<days>(now);
  for (int back = working_days_span - 1; back >= 0; --back) {
    const auto day = today - days{back};
    // Each day draws from its own generator, so today's growing hours leave the
    // earlier days as they were.
    seeded_random day_rnd{rnd.next() ^ static_cast<std::uint64_t>(day.time_since_epoch().count())};
    if (weekday{day} == Saturday || weekday{day} == Sunday) continue;
    screenshots_of_day(day_rnd, vm, day, now, choices, out);
    recordings_of_day(day_rnd, vm, day, now, clips, out);
  }

  // One picture per activity, drawn at its first capture; every file is that picture
  // plus padding that makes its bytes its own.
  std::map<std::string, desktop_scene> scenes;
  for (const auto& it : out)
    if (it.kind == media_kind::screenshot) scenes.try_emplace(it.activity.window_title, scene_of(it));
  std::vector<desktop_scene> all;
  for (const auto& [title, scene] : scenes) all.push_back(scene);
  library.prepare(all);
  for (auto& it : out) {
    if (it.kind != media_kind::screenshot || it.image_gone) continue;
    auto picture = library.screenshot(scenes.at(it.activity.window_title));
    auto tag = "VarnelTeam screenshot " + it.key;
    auto least = minimum_padded_size(container::jpeg, picture->size(), tag.size());
    it.blob = make_blob(picture, container::jpeg, std::move(tag), least + rnd.below(24'000));
  }

  // The newest captures came after the archiver's last pass.
  std::sort(out.begin(), out.end(),
            [](const media_item& a, const media_item& b) { return a.captured > b.captured; });
  std::size_t shots = 0, recs = 0;
  for (auto& it : out) {
    auto& left = it.kind == media_kind::screenshot ? shots : recs;
    if (left < (it.kind == media_kind::screenshot ? pending_screenshots : pending_recordings) &&
        !it.image_gone) {
      it.saved_utc.reset();
      it.saved_device.clear();
      ++left;
    }
  }
  return out;
}
}  // namespace vt::demo::media
