#pragma once
// The quality modes a live view may ask for and the picture each one stands for.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vt::demo {

struct stream_quality {
  std::string profile;
  int max_width = 0;  // 0 with max_height 0: the display's own size
  int max_height = 0;
  int target_fps = 30;
};

// In the order the console offers them.
const std::vector<stream_quality>& stream_qualities();
std::optional<stream_quality> stream_quality_of(std::string_view mode);
}  // namespace vt::demo
