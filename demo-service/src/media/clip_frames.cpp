// Build step: draws the frames of one screen recording and writes them as raw
// I420 for the encoder (gst-launch-1.0 rawvideoparse ! openh264enc ! mp4mux).
//   media_clip_frames OUT WIDTH HEIGHT FRAMES SEED MACHINE
#include "media/desktop_canvas.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {
// Clamps the rounded color sums, which can fall outside 0..255, into a byte.
std::uint8_t clamp8(int v) { return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

// BT.601 limited range, chroma averaged over each 2x2 block.
std::vector<std::uint8_t> to_i420(const vt::demo::media::desktop_canvas& cv) {
  const int w = cv.width(), h = cv.height();
  const auto& px = cv.pixels();
  // One full-size Y plane is followed by quarter-size U and V planes: for 64x64 that is 4096 +
  // 1024 + 1024 = 6144 bytes. Width and height must be even, as main checks.
  std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * h * 3 / 2);
  auto* y_plane = out.data();
  auto* u_plane = y_plane + static_cast<std::size_t>(w) * h;
  auto* v_plane = u_plane + static_cast<std::size_t>(w / 2) * (h / 2);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const auto* p = &px[(static_cast<std::size_t>(y) * w + x) * 3];
      // Adds 128 to round before the shift, then the +16 offset: black gives 16, and white gives
      // (220 * 255 + 128) >> 8 = 219, plus 16 = 235.
      y_plane[y * w + x] = clamp8(((66 * p[0] + 129 * p[1] + 25 * p[2] + 128) >> 8) + 16);
    }
  for (int y = 0; y < h / 2; ++y)
    for (int x = 0; x < w / 2; ++x) {
      int r = 0, g = 0, b = 0;
      for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx) {
          const auto* p = &px[(static_cast<std::size_t>(2 * y + dy) * w + 2 * x + dx) * 3];
          r += p[0];
          g += p[1];
          b += p[2];
        }
      // Each chroma sample uses the mean of its 2x2 block.
      r /= 4, g /= 4, b /= 4;
      // The coefficients of each chroma row sum to zero, so any gray (r = g = b) lands exactly on
      // 128 in both planes.
      u_plane[y * (w / 2) + x] = clamp8(((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128);
      v_plane[y * (w / 2) + x] = clamp8(((112 * r - 94 * g - 18 * b + 128) >> 8) + 128);
    }
  return out;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 7) {
    std::fprintf(stderr, "usage: %s OUT WIDTH HEIGHT FRAMES SEED MACHINE\n", argv[0]);
    return 2;
  }
  const int w = std::atoi(argv[2]), h = std::atoi(argv[3]), frames = std::atoi(argv[4]);
  // atoi answers 0 for non-numeric text, which this check also refuses.
  if (w < 64 || h < 64 || w % 2 || h % 2 || frames < 1) {
    std::fprintf(stderr, "width and height must be even and at least 64, frames at least 1\n");
    return 2;
  }
  std::FILE* out = std::fopen(argv[1], "wb");
  if (!out) {
    std::perror(argv[1]);
    return 1;
  }
  vt::demo::media::desktop_scene scene;
  scene.seed = std::strtoull(argv[5], nullptr, 10);
  scene.machine_name = argv[6];
  // The clock and date are fixed, so every frame of a clip shows the same time and only progress
  // changes between frames.
  scene.hour = 10;
  scene.minute = 24;
  scene.day = 3;
  scene.month = 3;
  scene.year = 2025;
  for (int f = 0; f < frames; ++f) {
    vt::demo::media::desktop_canvas cv{w, h};
    // The frame index drives the line being typed and the cursor position.
    scene.progress = f;
    draw_desktop(cv, scene);
    auto frame = to_i420(cv);
    // A short write closes the file and fails the step with status 1.
    if (std::fwrite(frame.data(), 1, frame.size(), out) != frame.size()) {
      std::perror(argv[1]);
      std::fclose(out);
      return 1;
    }
  }
  return std::fclose(out) == 0 ? 0 : 1;
}
