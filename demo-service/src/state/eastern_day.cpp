#include "state/eastern_day.hpp"

#include <date/tz.h>

namespace vt::demo {
using namespace std::chrono;

eastern_day eastern_day_of(system_clock::time_point instant) {
  // Looked up once: the zone database is read from disk on first use.
  static const date::time_zone* const eastern = date::locate_zone("America/New_York");
  auto local = eastern->to_local(time_point_cast<seconds>(instant));
  auto day = date::floor<date::days>(local);
  // Midnight is never skipped or repeated in this zone (the clocks change at 2:00),
  // but `earliest` keeps the answer defined if the rules ever move.
  auto at_midnight = [&](date::local_days d) {
    return system_clock::time_point{eastern->to_sys(date::local_seconds{d}, date::choose::earliest)};
  };
  return {at_midnight(day), at_midnight(day + date::days{1})};
}
}  // namespace vt::demo
