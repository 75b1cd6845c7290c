#include "agent/picture_size.hpp"

#include <algorithm>
#include <cmath>

namespace vt::demo::agent {
namespace {
// The nearest even number, halves rounding down so a bound is never passed by rounding.
int even_at_least_two(double v) { return std::max(2, static_cast<int>(std::floor(v / 2 + 0.5 - 1e-9)) * 2); }
}  // namespace

picture_size fitted_picture(int source_width, int source_height, int max_width, int max_height) {
  source_width = std::max(2, source_width);
  source_height = std::max(2, source_height);
  double scale = 1.0;
  if (max_width > 0) scale = std::min(scale, static_cast<double>(max_width) / source_width);
  if (max_width > 0 && max_height > 0)
    scale = std::min(scale, static_cast<double>(max_height) / source_height);
  int w = even_at_least_two(source_width * scale), h = even_at_least_two(source_height * scale);
  if (max_width > 0 && w > max_width) w -= 2;
  if (max_width > 0 && max_height > 0 && h > max_height) h -= 2;
  return {std::max(2, w), std::max(2, h)};
}

int picture_bitrate_kbps(picture_size size, int fps) {
  // About 0.08 bit per pixel suits a mostly still desktop at low delay.
  double kbps = static_cast<double>(size.width) * size.height * std::max(1, fps) * 0.08 / 1000.0;
  return std::clamp(static_cast<int>(kbps), 150, 8000);
}

}  // namespace vt::demo::agent
