#include "agent/frame_stamp.hpp"

#include <algorithm>

namespace vt::demo::agent {

std::uint32_t stamp_millis(std::chrono::system_clock::time_point t) {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(ms) & 0xFFFFFFFFu);
}

int stamp_block_side(int width) { return std::max(1, width / 64); }

void draw_frame_stamp(media::desktop_canvas& canvas, std::uint32_t millis) {
  const int width = canvas.width();
  const int side = stamp_block_side(width);
  for (int bit = 0; bit < stamp_bits; ++bit) {
    bool one = (millis >> (stamp_bits - 1 - bit)) & 1u;
    media::rgb c = one ? media::rgb{255, 255, 255} : media::rgb{0, 0, 0};
    // Edges at exact 64ths of the width, where a reader looks, also when 64 does not divide it.
    const int left = bit * width / 64, right = (bit + 1) * width / 64;
    canvas.fill(left, 0, std::max(1, right - left), side, c);
  }
}

std::uint32_t read_frame_stamp(const std::uint8_t* rgb, int width, int height, int stride) {
  const double side = std::max(1.0, width / 64.0);
  const int y = std::min(height - 1, static_cast<int>(side / 2));
  std::uint32_t value = 0;
  for (int bit = 0; bit < stamp_bits; ++bit) {
    int x = std::min(width - 1, static_cast<int>((bit + 0.5) * side));
    const std::uint8_t* p = rgb + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) * 3;
    // BT.601 luma.
    double luma = 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
    value = (value << 1) | (luma > 128 ? 1u : 0u);
  }
  return value;
}

std::int64_t stamp_age_ms(std::uint32_t stamp, std::chrono::system_clock::time_point now) {
  // Unsigned subtraction wraps with the stamp; reading it as signed allows stamps from the future.
  return static_cast<std::int32_t>(stamp_millis(now) - stamp);
}

}  // namespace vt::demo::agent
