#pragma once
// Short H.264/MP4 screen recordings encoded at build time from drawn desktops.
#include <string_view>
#include <vector>

namespace vt::demo::media {
struct recorded_clip {
  std::string_view bytes;
  int duration_seconds;
};
std::vector<recorded_clip> recorded_clips();
}  // namespace vt::demo::media
