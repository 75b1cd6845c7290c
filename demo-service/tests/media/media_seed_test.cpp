/*
 * Checks the seeded demo media built from a generated fleet, and the bulk sets built on request.
 * The same seed, fleet and time must reproduce the same items. Every item must carry a unique key,
 * its real byte size and a capture time in the days before the fixed clock, and media must land on
 * a bounded number of machines.
 */
#include "media/media_seed.hpp"
#include "media_test_support.hpp"

#include <gtest/gtest.h>

#include <set>

namespace vt::demo::media {
namespace {
using namespace std::chrono;

// A function-local static, so every test and every seeded_media call reuse one library; the first
// test relies on this when it compares blob base pointers across two calls.
media_library& library() {
  static media_library lib;
  return lib;
}

// A fixed clock keeps generated capture times reproducible between runs.
const sys_time now = sys_time{seconds{1'765'790'000}};  // a weekday morning, 2025-12-15T09:13:20Z

TEST(MediaSeed, the_same_seed_fleet_and_time_give_the_same_set) {
  auto fleet = generate_fleet(42, 20, now);
  auto a = seeded_media(fleet, 42, now, library());
  auto b = seeded_media(fleet, 42, now, library());
  ASSERT_EQ(a.items.size(), b.items.size());
  for (std::size_t i = 0; i < a.items.size(); ++i) {
    EXPECT_EQ(a.items[i].key, b.items[i].key);
    EXPECT_EQ(a.items[i].captured, b.items[i].captured);
    EXPECT_EQ(a.items[i].blob.base.get(), b.items[i].blob.base.get()) << "pictures are made once";
  }
  // Only the seed changes here, so a different first key shows that the seed alone drives the
  // choice.
  auto other = seeded_media(fleet, 43, now, library());
  EXPECT_NE(a.items.front().key, other.items.front().key);
}

TEST(MediaSeed, every_item_is_captured_before_now_with_a_unique_key_and_its_real_size) {
  auto fleet = generate_fleet(7, 40, now);
  auto set = seeded_media(fleet, 7, now, library());
  std::set<std::pair<media_kind, std::string>> keys;
  std::size_t recordings = 0, screenshots = 0;
  for (const auto& it : set.items) {
    EXPECT_LT(it.captured, now);
    EXPECT_GT(it.captured, now - days{5});
    EXPECT_TRUE(keys.insert({it.kind, it.key}).second) << it.key;
    EXPECT_EQ(it.blob.bytes().size(), it.size_bytes());
    ++(it.kind == media_kind::recording ? recordings : screenshots);
  }
  // Each seeded machine gets its fixed quota, plus a fixed number of extra items: two and two
  // recordings, and two and six screenshots.
  EXPECT_EQ(recordings, seeded_machines * seeded_recordings_per_machine + 2 + 2);
  EXPECT_EQ(screenshots, seeded_machines * seeded_screenshots_per_machine + 2 + 6);
  ASSERT_TRUE(set.last_saved);
  EXPECT_LT(*set.last_saved, now);
}

struct fleet_case {
  std::size_t fleet;
  std::size_t machines_with_media;
};

class SeedOverFleet : public ::testing::TestWithParam<fleet_case> {};

TEST_P(SeedOverFleet, spreads_media_over_the_first_machines) {
  auto fleet = generate_fleet(5, GetParam().fleet, now);
  auto set = seeded_media(fleet, 5, now, library());
  std::set<std::string> vms;
  for (const auto& it : set.items) vms.insert(it.vm_id);
  EXPECT_EQ(vms.size(), GetParam().machines_with_media);
}

// The cases expect media on as many machines as the fleet has, up to twelve: a fleet of 200 still
// yields twelve.
INSTANTIATE_TEST_SUITE_P(Sizes, SeedOverFleet,
                         ::testing::Values(fleet_case{0, 0}, fleet_case{1, 1}, fleet_case{3, 3},
                                           fleet_case{12, 12}, fleet_case{200, 12}));

TEST(MediaSeed, bulk_sets_have_exact_sizes_and_unique_bytes) {
  auto fleet = generate_fleet(9, 10, now);
  bulk_request req;
  req.screenshots = 40;
  req.screenshot_bytes = 150'000;
  req.recordings = 3;
  req.recording_bytes = 2'000'000;
  req.machines = 4;
  auto items = bulk_media(fleet, req, 9, now, library());
  // 40 screenshots plus 3 recordings give 43 items.
  ASSERT_EQ(items.size(), 43u);
  std::set<std::string> bytes, vms;
  for (const auto& it : items) {
    auto b = it.blob.bytes();
    EXPECT_EQ(b.size(), it.kind == media_kind::recording ? 2'000'000u : 150'000u);
    // The bytes must differ across all 43 items, not only the keys.
    EXPECT_TRUE(bytes.insert(b).second) << it.key;
    vms.insert(it.vm_id);
    EXPECT_LT(it.captured, now);
    if (it.kind == media_kind::screenshot) {
      EXPECT_TRUE(testing::decode_jpeg(b)) << it.key;
    }
  }
  EXPECT_EQ(vms.size(), 4u);
}
}  // namespace
}  // namespace vt::demo::media
