#pragma once
// One employee's last ten days at the scale a browser meets in a real estate: a
// screenshot about every minute of office hours on working days (several hundred a
// day), five-minute recordings through part of each day and some made on demand.
#include "media/media_item.hpp"
#include "media/media_library.hpp"
#include "state/fleet_store.hpp"

#include <cstdint>
#include <vector>

namespace vt::demo::media {

inline constexpr int working_days_span = 10;  // calendar days back from today

// The machine that carries them: the fleet's first with an employee, or none.
const vm_record* busy_machine(const std::vector<vm_record>& fleet);

// Deterministic for a seed, machine and `now`. Everything but the last few captures is
// already saved (the archiver's list stays short); a few screenshots have lost their
// picture. Pictures are a handful of encoded desktops, one per activity, each file made
// unique by its padding.
std::vector<media_item> working_days_media(const vm_record& vm, std::uint64_t seed, sys_time now,
                                           media_library& library);
}  // namespace vt::demo::media
