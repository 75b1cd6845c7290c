#include "media/media_seed.hpp"

#include "media/screen_activity.hpp"

#include <cstdio>
#include <stdexcept>

namespace vt::demo::media {
namespace {
using namespace std::chrono;

struct civil {
  int year, month, day, hour, minute, second;
};

civil civil_of(sys_time t) {
  auto day = floor<days>(t);
  year_month_day ymd{day};
  hh_mm_ss hms{floor<seconds>(t - day)};
  return {int(ymd.year()),          int(unsigned(ymd.month())), int(unsigned(ymd.day())),
          int(hms.hours().count()), int(hms.minutes().count()), int(hms.seconds().count())};
}

std::string two(int v) {
  char b[8];
  std::snprintf(b, sizeof b, "%02d", v);
  return b;
}

std::string hex(seeded_random& rnd, int n) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string s;
  for (int i = 0; i < n; ++i) s.push_back(digits[rnd.below(16)]);
  return s;
}

// A capture time `back` before now, at a moment of the working day, with milliseconds.
sys_time capture_time(seeded_random& rnd, sys_time now, int days_back) {
  sys_time day = floor<days>(now) - days{days_back};
  sys_time t = day + hours{rnd.range(8, 17)} + minutes{rnd.range(0, 59)} + seconds{rnd.range(0, 59)} +
               milliseconds{rnd.range(0, 999)};
  // Not yet happened today: the day before instead. Whole days keep the time of day,
  // so a reset later the same day draws the same pictures (and finds them made).
  if (t > now - minutes{5}) t -= days{1};
  return t;
}

media_item new_item(seeded_random& rnd, media_kind kind, const vm_record& vm, const std::string& employee,
                    sys_time captured, std::string key) {
  media_item it;
  it.id = rnd.uuid();
  it.kind = kind;
  it.key = std::move(key);
  it.vm_id = vm.id;
  it.vm_name = vm.name;
  it.employee_name = employee;
  it.captured = captured;
  it.file_extension = kind == media_kind::recording ? "mp4" : "jpg";
  return it;
}

// The picture is made later for all items at once (see with_pictures). The activity
// draws from a generator of its own, so the set's ids, keys and times stay as they were.
media_item screenshot_item(seeded_random& rnd, const vm_record& vm, const std::string& employee,
                           sys_time captured, std::string key) {
  auto it = new_item(rnd, media_kind::screenshot, vm, employee, captured, std::move(key));
  seeded_random doing{text_seed(it.id)};
  it.activity = to_activity(pick_activity(activity_choices(vm.department), doing));
  return it;
}

// Encodes the pictures of every screenshot in parallel, then gives each its bytes.
void with_pictures(std::vector<media_item>& items, media_library& library) {
  std::vector<desktop_scene> scenes;
  for (const auto& it : items)
    if (it.kind == media_kind::screenshot && !it.blob.base) scenes.push_back(scene_of(it));
  library.prepare(scenes);
  for (auto& it : items)
    if (it.kind == media_kind::screenshot && !it.blob.base)
      it.blob = plain_blob(library.screenshot(scene_of(it)), container::jpeg);
}

media_item recording_item(seeded_random& rnd, const vm_record& vm, const std::string& employee,
                          sys_time captured, std::string key, media_library& library) {
  const auto& clips = library.clips();
  if (clips.empty()) throw std::logic_error("the service was built without recordings");
  const auto& clip = clips[rnd.below(clips.size())];
  auto it = new_item(rnd, media_kind::recording, vm, employee, captured, std::move(key));
  it.duration_seconds = clip.duration_seconds;
  // The key in a trailing "free" box makes each file's bytes its own.
  it.blob = make_blob(clip.bytes, container::mp4, "VarnelTeam recording " + it.key, 0);
  return it;
}

// Three key styles, as agents of different versions name their files.
std::string screenshot_key(seeded_random& rnd, const vm_record& vm, sys_time captured, int n) {
  auto c = civil_of(captured);
  switch (n % 3) {
  case 0:
    return dated_screenshot_key(rnd, vm, captured);
  case 1:
    return "shots/" + vm.id + "/" + hex(rnd, 12) + ".jpg";
  default:
    return "shots/" + vm.id + "/d" + std::to_string(1 + n % 2) + "/Écran " + two(c.hour) + "." +
           two(c.minute) + "." + two(c.second) + " #" + std::to_string(n) + ".jpg";
  }
}
}  // namespace

std::string recording_key(seeded_random& rnd, const vm_record& vm, sys_time captured,
                          const std::string& suffix) {
  auto c = civil_of(captured);
  return "rec/" + std::to_string(c.year) + "/" + two(c.month) + "/" + two(c.day) + "/" + vm.vm_code + "_" +
         two(c.hour) + two(c.minute) + two(c.second) + "_" + hex(rnd, 8) + suffix + ".mp4";
}

std::string dated_screenshot_key(seeded_random& rnd, const vm_record& vm, sys_time captured) {
  auto c = civil_of(captured);
  return "shots/" + vm.id + "/" + std::to_string(c.year) + two(c.month) + two(c.day) + "T" + two(c.hour) +
         two(c.minute) + two(c.second) + "_" + hex(rnd, 6) + ".jpg";
}

desktop_scene scene_for(const std::string& vm_id, const std::string& vm_name, sys_time captured) {
  auto c = civil_of(captured);
  desktop_scene s;
  s.seed = text_seed(vm_id);
  s.machine_name = vm_name;
  s.year = c.year;
  s.month = c.month;
  s.day = c.day;
  s.hour = c.hour;
  s.minute = c.minute;
  s.progress = c.second;
  return s;
}

seeded_set seeded_media(const std::vector<vm_record>& fleet, std::uint64_t seed, sys_time now,
                        media_library& library) {
  seeded_random rnd{seed ^ 0x6D656469615F7631ull};
  seeded_set out;
  const auto machines = std::min(fleet.size(), seeded_machines);
  for (std::size_t m = 0; m < machines; ++m) {
    const auto& vm = fleet[m];
    for (int r = 0; r < seeded_recordings_per_machine; ++r) {
      auto at = capture_time(rnd, now, r);
      out.items.push_back(
          recording_item(rnd, vm, vm.employee_name, at, recording_key(rnd, vm, at, ""), library));
    }
    for (int s = 0; s < seeded_screenshots_per_machine; ++s) {
      auto at = capture_time(rnd, now, s % 4);
      out.items.push_back(screenshot_item(rnd, vm, vm.employee_name, at, screenshot_key(rnd, vm, at, s)));
      if (s % 17 == 5) out.items.back().file_extension = "";  // older agents leave it out
    }
  }
  if (machines == 0) {
    with_pictures(out.items, library);
    return out;
  }

  // Machine 1: two screenshots and two recordings (one per display) in one second
  // whose keys share their first eight letters and digits: the same local file name.
  const auto& first = fleet[0];
  sys_time same = floor<seconds>(capture_time(rnd, now, 1)) + milliseconds{120};
  auto later = same + milliseconds{640};  // the same second
  out.items.push_back(
      screenshot_item(rnd, first, first.employee_name, same, "shots/" + first.id + "/Q3-Plan_01.a.jpg"));
  out.items.push_back(
      screenshot_item(rnd, first, first.employee_name, later, "shots/" + first.id + "/Q3-Plan_01.b.jpg"));
  out.items.push_back(recording_item(rnd, first, first.employee_name, same,
                                     recording_key(rnd, first, same, "-display1"), library));
  out.items.push_back(recording_item(rnd, first, first.employee_name, later,
                                     recording_key(rnd, first, later, "-display2"), library));
  out.items.back().file_extension = "";

  // Machines reassigned since: older media still carry the previous employee's name,
  // one ending in a full stop, one too long for a folder name in bytes.
  const std::pair<std::size_t, const char*> former[] = {
      {2, "Renée St. Clair Jr."},
      {4, "Анастасия-Александра Константиновна Преображенская-Вознесенская"},
  };
  for (auto [index, name] : former) {
    if (index >= machines) continue;
    const auto& vm = fleet[index];
    auto at = capture_time(rnd, now, 3);
    out.items.push_back(recording_item(rnd, vm, name, at, recording_key(rnd, vm, at, ""), library));
    for (int s = 0; s < 3; ++s) {
      auto shot = capture_time(rnd, now, 3);
      out.items.push_back(screenshot_item(rnd, vm, name, shot, screenshot_key(rnd, vm, shot, s)));
    }
  }

  with_pictures(out.items, library);

  // Someone saved before; the overdue items above wait since.
  out.last_saved =
      time_point_cast<system_clock::duration>(floor<days>(now) - days{4} + hours{18} + minutes{12});
  out.last_saved_device = "IT-ADMIN-PC02";
  return out;
}

std::vector<media_item> bulk_media(const std::vector<vm_record>& fleet, const bulk_request& req,
                                   std::uint64_t seed, sys_time now, media_library& library) {
  std::vector<media_item> out;
  if (fleet.empty()) return out;
  seeded_random rnd{seed ^ 0x62756C6B5F763031ull};
  const auto machines = std::max<std::size_t>(1, std::min(req.machines, fleet.size()));
  // A handful of distinct pictures, each made unique by its padding.
  constexpr int distinct = 12;
  std::vector<std::shared_ptr<const std::string>> pictures;
  for (int i = 0; i < distinct && static_cast<std::size_t>(i) < std::max<std::size_t>(req.screenshots, 1);
       ++i) {
    const auto& vm = fleet[static_cast<std::size_t>(i) % machines];
    pictures.push_back(library.screenshot(scene_for(vm.id, vm.name, now - minutes{7 * i})));
  }
  for (std::size_t n = 0; n < req.screenshots; ++n) {
    const auto& vm = fleet[n % machines];
    auto at = time_point_cast<system_clock::duration>(
        now - seconds{static_cast<long long>(req.screenshots - n) * 7} - milliseconds{rnd.range(0, 999)});
    media_item it;
    it.id = rnd.uuid();
    it.kind = media_kind::screenshot;
    char key[160];
    std::snprintf(key, sizeof key, "shots/%s/bulk-%06zu-%s.jpg", vm.id.c_str(), n, hex(rnd, 6).c_str());
    it.key = key;
    it.vm_id = vm.id;
    it.vm_name = vm.name;
    it.employee_name = vm.employee_name;
    it.captured = at;
    it.file_extension = "jpg";
    it.blob = make_blob(pictures[n % pictures.size()], container::jpeg, "VarnelTeam screenshot " + it.key,
                        req.screenshot_bytes);
    out.push_back(std::move(it));
  }
  const auto& clips = library.clips();
  for (std::size_t n = 0; n < req.recordings && !clips.empty(); ++n) {
    const auto& vm = fleet[n % machines];
    auto at = time_point_cast<system_clock::duration>(
        now - minutes{static_cast<long long>(req.recordings - n) * 3} - milliseconds{rnd.range(0, 999)});
    const auto& clip = clips[n % clips.size()];
    media_item it;
    it.id = rnd.uuid();
    it.kind = media_kind::recording;
    it.key = recording_key(rnd, vm, at, "-bulk" + std::to_string(n));
    it.vm_id = vm.id;
    it.vm_name = vm.name;
    it.employee_name = vm.employee_name;
    it.captured = at;
    it.file_extension = "mp4";
    it.duration_seconds = clip.duration_seconds;
    it.blob = make_blob(clip.bytes, container::mp4, "VarnelTeam recording " + it.key, req.recording_bytes);
    out.push_back(std::move(it));
  }
  return out;
}
}  // namespace vt::demo::media
