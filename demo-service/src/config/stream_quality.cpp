/*
 * Holds the fixed table of live-view quality profiles and finds one by its exact, case-sensitive
 * name, so "balanced" finds nothing.
 */
#include "config/stream_quality.hpp"

namespace vt::demo {

const std::vector<stream_quality>& stream_qualities() {
  // Built once on the first call and returned by reference afterwards.
  static const std::vector<stream_quality> all = {{"Thumbnail", 480, 270, 15},
                                                  {"Low", 640, 360, 15},
                                                  {"Balanced", 1280, 720, 30},
                                                  {"High", 1920, 1080, 30},
                                                  {"Native", 0, 0, 30}};
  return all;
}

std::optional<stream_quality> stream_quality_of(std::string_view mode) {
  for (const auto& q : stream_qualities())
    if (q.profile == mode) return q;
  return std::nullopt;
}
}  // namespace vt::demo
