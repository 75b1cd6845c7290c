// The picture's pieces: the frame stamp, the sizes a quality gives, the desktop per display.
#include "agent/frame_stamp.hpp"
#include "agent/live_desktop.hpp"
#include "agent/picture_size.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

namespace vt::demo::agent {
namespace {

// A box filter down to the given size, as a video scaler would do.
std::vector<std::uint8_t> scaled(const media::desktop_canvas& c, int w, int h) {
  // For each output pixel this averages the source block [x0,x1)×[y0,y1). From 1920 to 1280 wide,
  // x=1 gives x0=1 and x1=3, so source columns 1 and 2 are averaged. The max keeps at least one
  // source pixel when rounding would leave none.
  std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * h * 3);
  const auto& px = c.pixels();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int x0 = x * c.width() / w, x1 = std::max(x0 + 1, (x + 1) * c.width() / w);
      int y0 = y * c.height() / h, y1 = std::max(y0 + 1, (y + 1) * c.height() / h);
      for (int ch = 0; ch < 3; ++ch) {
        long sum = 0;
        for (int yy = y0; yy < y1; ++yy)
          for (int xx = x0; xx < x1; ++xx)
            sum += px[(static_cast<std::size_t>(yy) * c.width() + xx) * 3 + ch];
        // Integer division truncates the average, as a plain scaler might.
        out[(static_cast<std::size_t>(y) * w + x) * 3 + ch] =
            static_cast<std::uint8_t>(sum / ((x1 - x0) * (y1 - y0)));
      }
    }
  return out;
}

struct stamp_case {
  int source_width, source_height, seen_width, seen_height;
  std::uint32_t value;
};

class frame_stamp_reads_back : public testing::TestWithParam<stamp_case> {};

TEST_P(frame_stamp_reads_back, from_a_drawn_desktop_at_the_size_received) {
  const auto& p = GetParam();
  live_desktop desktop({"m-1", "WS-ENG-001", "d-1", 0, p.source_width, p.source_height});
  input_effect input;
  input.pointer_x = 0.01;  // the pointer over the stamp must not hide it
  input.pointer_y = 0.0;
  // Every case value fits in 32 bits, so the stamp of that instant is expected to be the value
  // itself.
  auto now = std::chrono::system_clock::time_point(std::chrono::milliseconds(p.value));
  const auto& frame = desktop.frame(now, input);
  ASSERT_EQ(stamp_millis(now), p.value);
  auto seen = scaled(frame, p.seen_width, p.seen_height);
  // scaled packs its rows without padding, so the stride is exactly three bytes a pixel.
  EXPECT_EQ(read_frame_stamp(seen.data(), p.seen_width, p.seen_height, p.seen_width * 3), p.value);
}

// The values cover all zeros, all ones, alternating bits and each end bit. The sizes read the
// stamp back after no scaling and after downscales by 1.5, 3, 4 and about 2.67.
INSTANTIATE_TEST_SUITE_P(sizes_and_values, frame_stamp_reads_back,
                         testing::Values(stamp_case{1920, 1080, 1920, 1080, 0xA5A5A5A5u},
                                         stamp_case{1920, 1080, 1280, 720, 0x80000001u},
                                         stamp_case{1920, 1080, 640, 360, 0x7FFFFFFEu},
                                         stamp_case{1280, 1024, 320, 256, 0x12345678u},
                                         stamp_case{2560, 1440, 960, 540, 0xFFFFFFFFu},
                                         stamp_case{1366, 768, 1366, 768, 0u},
                                         // Drawn at the size sent, where 64 does not divide the width.
                                         stamp_case{480, 270, 480, 270, 0xDEADBEEFu},
                                         stamp_case{854, 480, 854, 480, 0x0F0F0F0Fu}));

// 640 wide gives 10-pixel blocks. Only the top bit of 0x80000000 is set, so block 0 is white,
// blocks 1 to 31 are black, and the grey fill shows past x=319 and below y=9.
TEST(frame_stamp, blocks_are_one_sixty_fourth_of_the_width_most_significant_bit_first) {
  media::desktop_canvas canvas(640, 360);
  canvas.fill(0, 0, 640, 360, {128, 128, 128});
  draw_frame_stamp(canvas, 0x80000000u);
  const auto& px = canvas.pixels();
  auto at = [&](int x, int y) { return px[(static_cast<std::size_t>(y) * 640 + x) * 3]; };
  EXPECT_EQ(stamp_block_side(640), 10);
  EXPECT_EQ(at(0, 0), 255);
  EXPECT_EQ(at(9, 9), 255);
  EXPECT_EQ(at(10, 0), 0);
  EXPECT_EQ(at(319, 9), 0);
  EXPECT_EQ(at(320, 0), 128);  // past the 32 blocks
  EXPECT_EQ(at(0, 10), 128);   // below them
}

// The low 32 bits of now are 0x10. A stamp of 0xFFFFFFF0 is therefore 0x20 old across the wrap,
// and a stamp of 0x20, ahead of now, gives a negative age.
TEST(frame_stamp, age_allows_for_the_wrap_of_32_bits) {
  auto now = std::chrono::system_clock::time_point(std::chrono::milliseconds(0x100000010ull));
  EXPECT_EQ(stamp_age_ms(0xFFFFFFF0u, now), 0x20);
  EXPECT_EQ(stamp_age_ms(0x00000020u, now), -0x10);
}

struct size_case {
  int sw, sh, mw, mh;
  picture_size expected;
};

class fitted_sizes : public testing::TestWithParam<size_case> {};

TEST_P(fitted_sizes, keep_the_aspect_within_the_bounds) {
  const auto& p = GetParam();
  EXPECT_EQ(fitted_picture(p.sw, p.sh, p.mw, p.mh), p.expected);
}

// Worked bounds: 1280×1024 into 1280×720 scales by 720/1024, giving 900×720. 1920×1200 into
// 853×480 would be 533 high by width, so height binds at 768×480. A zero bound leaves that side
// free, so 1000×1000 with 333 gives the even 332×332.
INSTANTIATE_TEST_SUITE_P(
    qualities, fitted_sizes,
    testing::Values(size_case{1920, 1080, 0, 0, {1920, 1080}},  // native
                    size_case{1920, 1080, 1280, 720, {1280, 720}},
                    size_case{1920, 1080, 640, 480, {640, 360}},    // width binds
                    size_case{1280, 1024, 1280, 720, {900, 720}},   // height binds
                    size_case{1280, 720, 1920, 1080, {1280, 720}},  // never enlarged
                    size_case{1366, 768, 320, 180, {320, 180}}, size_case{1920, 1200, 853, 480, {768, 480}},
                    size_case{1921, 1081, 0, 0, {1920, 1080}},    // even, halves down
                    size_case{1000, 1000, 333, 0, {332, 332}}));  // odd bound, even result

// The last check sets a floor of 150 kbps even for a tiny picture at one frame a second.
TEST(picture_bitrate, grows_with_the_picture_and_rate) {
  EXPECT_LT(picture_bitrate_kbps({640, 360}, 30), picture_bitrate_kbps({1280, 720}, 30));
  EXPECT_LT(picture_bitrate_kbps({1280, 720}, 15), picture_bitrate_kbps({1280, 720}, 30));
  EXPECT_GE(picture_bitrate_kbps({16, 16}, 1), 150);
}

// The same machine at the same instant must draw visibly different displays, with more than a
// quarter of the bytes differing.
TEST(live_desktop_pictures, differ_by_display_and_show_typed_text) {
  auto now = std::chrono::system_clock::now();
  input_effect input;
  live_desktop first({"m-1", "WS-ENG-001", "d-1", 0, 640, 360});
  live_desktop second({"m-1", "WS-ENG-001", "d-2", 1, 640, 360});
  auto a = first.frame(now, input).pixels();
  auto b = second.frame(now, input).pixels();
  // This counts the differing bytes pairwise, as a sum of ones.
  auto differing = std::inner_product(a.begin(), a.end(), b.begin(), 0L, std::plus<>(),
                                      [](auto x, auto y) { return x != y ? 1L : 0L; });
  EXPECT_GT(differing, static_cast<long>(a.size() / 4));

  input.typed_text = "HELLO";
  auto typed = first.frame(now, input).pixels();
  EXPECT_NE(typed, a);
}

}  // namespace
}  // namespace vt::demo::agent
