#pragma once
// The media the stand-in starts with, and bulk sets for measuring the saving road.
#include "media/media_item.hpp"
#include "media/media_library.hpp"
#include "state/fleet_store.hpp"
#include "state/seeded_random.hpp"

#include <cstdint>
#include <vector>

namespace vt::demo::media {

struct seeded_set {
  std::vector<media_item> items;
  std::optional<sys_time> last_saved;
  std::string last_saved_device;
};

// Machines that carry media in the seeded set (the first ones of the fleet).
inline constexpr std::size_t seeded_machines = 12;
inline constexpr int seeded_recordings_per_machine = 3;
inline constexpr int seeded_screenshots_per_machine = 20;

// Deterministic for a seed, fleet and `now`: a few dozen recordings and a few hundred
// screenshots over the last four days, with the awkward cases a real estate has
// (see the .cpp).
seeded_set seeded_media(const std::vector<vm_record>& fleet, std::uint64_t seed, sys_time now,
                        media_library& library);

struct bulk_request {
  std::size_t screenshots = 0;
  std::uint64_t screenshot_bytes = 200 * 1024;
  std::size_t recordings = 0;
  std::uint64_t recording_bytes = 50ull * 1024 * 1024;
  std::size_t machines = 8;  // spread over the first machines of the fleet
};

// Screenshots and recordings of exactly the sizes asked (raised to the least a
// file can be), each with unique bytes, captured over the last hours.
std::vector<media_item> bulk_media(const std::vector<vm_record>& fleet, const bulk_request& request,
                                   std::uint64_t seed, sys_time now, media_library& library);

// Keys as the agents name their files: "rec/YYYY/MM/DD/{code}_{hhmmss}_{hex}{suffix}.mp4"
// and "shots/{vmId}/{yyyymmdd}T{hhmmss}_{hex}.jpg".
std::string recording_key(seeded_random& rnd, const vm_record& vm, sys_time captured,
                          const std::string& suffix);
std::string dated_screenshot_key(seeded_random& rnd, const vm_record& vm, sys_time captured);

// A scene for a capture time on a machine.
desktop_scene scene_for(const std::string& vm_id, const std::string& vm_name, sys_time captured);
}  // namespace vt::demo::media
