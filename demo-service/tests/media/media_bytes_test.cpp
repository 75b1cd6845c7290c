/*
 * Tests picture drawing, JPEG encoding, the screenshot cache of `media_library`, padded media
 * blobs and the structure of the built-in MP4 recordings. `scene` and `picture` build small
 * deterministic desktop images; their bytes feed both the decoder checks and `make_blob`. Each
 * padded blob is checked against its unpadded base: the size must be exact, the tag must be
 * present and the decoded pixels or box order must be unchanged. The MP4 checks walk the box tree
 * with `boxes` and `child`. The GStreamer playback check is compiled only when `VT_GST_LAUNCH` is
 * defined.
 */
#include "media/media_bytes.hpp"
#include "media/media_library.hpp"
#include "media/media_seed.hpp"
#include "media_test_support.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace vt::demo::media {
namespace {
using namespace testing;

desktop_scene scene(int hour, int minute, std::uint64_t seed = 7) {
  desktop_scene s;
  s.seed = seed;
  s.machine_name = "WS-ENG-001";
  s.hour = hour;
  s.minute = minute;
  s.year = 2025;
  s.month = 3;
  s.day = 3;
  return s;
}

// Draws onto a 320 by 180 canvas and encodes at quality 80; the result comes back as a shared
// const string, the form `make_blob` takes as its base.
std::shared_ptr<const std::string> picture(const desktop_scene& s) {
  desktop_canvas cv{320, 180};
  draw_desktop(cv, s);
  return std::make_shared<const std::string>(encode_jpeg(cv, 80));
}

TEST(MediaBytes, a_drawn_desktop_encodes_to_a_jpeg_that_libjpeg_decodes_at_its_size) {
  auto jpeg = picture(scene(9, 5));
  auto img = decode_jpeg(*jpeg);
  ASSERT_TRUE(img);
  EXPECT_EQ(img->width, 320);
  EXPECT_EQ(img->height, 180);
  EXPECT_EQ(img->components, 3);
  EXPECT_EQ(img->warnings, 0);
}

TEST(MediaBytes, pictures_differ_by_machine_and_by_time) {
  // `a` and `b` differ by one minute and `a` and `c` only by seed; drawing `a`'s scene again must
  // give identical bytes.
  auto a = picture(scene(9, 5, 7)), b = picture(scene(9, 6, 7)), c = picture(scene(9, 5, 8));
  EXPECT_NE(*a, *b);
  EXPECT_NE(*a, *c);
  EXPECT_EQ(*a, *picture(scene(9, 5, 7))) << "the same scene draws the same picture";
}

TEST(MediaBytes, library_screenshots_are_full_size_and_reused_for_one_scene) {
  media_library lib;
  auto a = lib.screenshot(scene(10, 0));
  auto img = decode_jpeg(*a);
  ASSERT_TRUE(img);
  EXPECT_EQ(img->width, screenshot_width);
  EXPECT_EQ(img->height, screenshot_height);
  // Compares pointers rather than contents: a second request for an equal scene must hand back the
  // same cached buffer instead of encoding again.
  EXPECT_EQ(a.get(), lib.screenshot(scene(10, 0)).get());
}

struct pad_case {
  const char* name;
  std::size_t extra;  // bytes above the least padded size
};

class JpegPadding : public ::testing::TestWithParam<pad_case> {};

TEST_P(JpegPadding, a_padded_jpeg_has_the_exact_size_and_decodes_to_the_same_pixels) {
  auto base = picture(scene(11, 30));
  const std::string tag = "VarnelTeam screenshot shots/x/1.jpg";
  auto least = minimum_padded_size(container::jpeg, base->size(), tag.size());
  auto blob = make_blob(base, container::jpeg, tag, least + GetParam().extra);
  auto bytes = blob.bytes();
  ASSERT_EQ(bytes.size(), least + GetParam().extra);
  EXPECT_EQ(blob.size, bytes.size());
  EXPECT_NE(bytes.find(tag), std::string::npos);
  // Padding may add bytes but must not change what the decoder sees, so the decoded pixel buffers
  // of the padded and plain files must match exactly.
  auto padded = decode_jpeg(bytes), plain = decode_jpeg(*base);
  ASSERT_TRUE(padded);
  ASSERT_TRUE(plain);
  EXPECT_EQ(padded->pixels, plain->pixels);
}

// The cases sit just around the extra sizes that the names mark as one full segment and one past
// it, plus one leaving a small remainder and one of 200 KiB, well beyond a single segment.
INSTANTIATE_TEST_SUITE_P(Sizes, JpegPadding,
                         ::testing::Values(pad_case{"least", 0}, pad_case{"one_more", 1},
                                           pad_case{"three_more", 3}, pad_case{"four_more", 4},
                                           pad_case{"one_segment_full", 65533},
                                           pad_case{"one_past_a_segment", 65534},
                                           pad_case{"leaves_a_remainder_of_two", 65537 + 2},
                                           pad_case{"two_hundred_kilobytes", 200 * 1024}),
                         [](const auto& info) { return std::string{info.param.name}; });

TEST(MediaBytes, a_size_below_the_least_is_raised_to_it) {
  auto base = picture(scene(8, 0));
  // A request of 10 bytes is below the least, so the size is raised: with the 3-byte tag "tag" a
  // JPEG base of N bytes becomes N + 4 + 3.
  auto blob = make_blob(base, container::jpeg, "tag", 10);
  EXPECT_EQ(blob.size, base->size() + 4 + 3);
  EXPECT_EQ(blob.bytes().size(), blob.size);
  // The same rule for MP4 uses an 8-byte header: a base of N bytes and the 3-byte tag give N + 8 +
  // 3, even when 0 is asked.
  auto mp4 = make_blob(base, container::mp4, "tag", 0);
  EXPECT_EQ(mp4.size, base->size() + 8 + 3);
}

TEST(MediaBytes, a_plain_blob_serves_the_base_unchanged) {
  auto base = picture(scene(8, 1));
  auto blob = plain_blob(base, container::jpeg);
  EXPECT_EQ(blob.bytes(), *base);
}

TEST(MediaBytes, padding_refuses_a_base_that_is_not_a_jpeg) {
  // `make_blob` itself does not throw on a non-JPEG base; the refusal comes only when `bytes()`
  // builds the padded output.
  auto blob = make_blob(std::make_shared<const std::string>("not a picture"), container::jpeg, "t", 100);
  EXPECT_THROW((void)blob.bytes(), std::invalid_argument);
}

// The recordings built in: valid MP4 with one H.264 video track.
class BuiltInClip : public ::testing::TestWithParam<std::size_t> {};

// Follows moov, trak, mdia, hdlr and minf, stbl, stsd down to an avc1 sample entry, so the clip is
// a real H.264 video track and not just a list of top-level boxes.
TEST_P(BuiltInClip, has_ftyp_moov_and_mdat_and_an_h264_video_track) {
  media_library lib;
  ASSERT_GT(lib.clips().size(), GetParam());
  const auto& clip = lib.clips()[GetParam()];
  std::string_view data = *clip.bytes;
  // `boxes` yields an empty optional when the box sizes do not tile the data exactly.
  auto top = boxes(data);
  ASSERT_TRUE(top) << "box sizes must add up to the file";
  std::vector<std::string> types;
  for (const auto& b : *top) types.push_back(b.type);
  ASSERT_GE(types.size(), 3u);
  EXPECT_EQ(types.front(), "ftyp");
  EXPECT_NE(std::find(types.begin(), types.end(), "moov"), types.end());
  EXPECT_NE(std::find(types.begin(), types.end(), "mdat"), types.end());
  auto moov = *std::find_if(top->begin(), top->end(), [](const box& b) { return b.type == "moov"; });
  auto trak = child(data, moov, "trak");
  ASSERT_TRUE(trak);
  auto mdia = child(data, *trak, "mdia");
  ASSERT_TRUE(mdia);
  auto hdlr = child(data, *mdia, "hdlr");
  ASSERT_TRUE(hdlr);
  // hdlr: version/flags (4), pre_defined (4), then the handler type.
  EXPECT_EQ(data.substr(hdlr->offset + 16, 4), "vide");
  auto minf = child(data, *mdia, "minf");
  ASSERT_TRUE(minf);
  auto stbl = child(data, *minf, "stbl");
  ASSERT_TRUE(stbl);
  auto stsd = child(data, *stbl, "stsd");
  ASSERT_TRUE(stsd);
  auto avc1 = child(data, *stsd, "avc1", 8);  // stsd: version/flags and entry count first
  ASSERT_TRUE(avc1);
  EXPECT_GT(clip.duration_seconds, 0);
}

INSTANTIATE_TEST_SUITE_P(Each, BuiltInClip, ::testing::Values(0u, 1u, 2u));

TEST(MediaBytes, a_padded_recording_ends_in_a_free_box_and_keeps_its_boxes_in_order) {
  media_library lib;
  const auto& clip = lib.clips().front();
  // Asks for 3 MiB plus 5 bytes, an odd size well above the clip, so a large trailing box must be
  // written.
  auto blob = make_blob(clip.bytes, container::mp4, "VarnelTeam recording rec/1", 3 * 1024 * 1024 + 5);
  auto bytes = blob.bytes();
  ASSERT_EQ(bytes.size(), 3u * 1024 * 1024 + 5);
  auto top = boxes(bytes);
  ASSERT_TRUE(top);
  EXPECT_EQ(top->back().type, "free");
  EXPECT_EQ(top->back().offset, clip.bytes->size());
  EXPECT_EQ(bytes.compare(0, clip.bytes->size(), *clip.bytes), 0);
}

#ifdef VT_GST_LAUNCH
// A player opens a padded recording: GStreamer demuxes and decodes every frame.
TEST(MediaBytes, gstreamer_decodes_a_padded_recording_to_the_end) {
  media_library lib;
  const auto& clip = lib.clips().front();
  auto bytes = make_blob(clip.bytes, container::mp4, "VarnelTeam recording rec/2", 1024 * 1024).bytes();
  // The process id in the name keeps parallel test runs from writing the same temporary file.
  auto path =
      std::filesystem::temp_directory_path() / ("vt-media-test-" + std::to_string(::getpid()) + ".mp4");
  {
    std::ofstream out(path, std::ios::binary);
    // The stream closes at the end of this block, so the file is flushed before the player reads
    // it.
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  auto command = std::string{VT_GST_LAUNCH} + " -q filesrc location=" + path.string() +
                 " ! qtdemux ! h264parse ! avdec_h264 ! fakesink > /dev/null 2>&1";
  // `std::system` returns 0 only when the launched pipeline exits cleanly after demuxing, parsing
  // and decoding the whole file into a discarding sink.
  int rc = std::system(command.c_str());
  // The file is removed before the check, so it is deleted even when playback fails.
  std::filesystem::remove(path);
  EXPECT_EQ(rc, 0) << command;
}
#endif
}  // namespace
}  // namespace vt::demo::media
