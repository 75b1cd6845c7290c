// Day counts in the calendar of the offset a browser sends.
#include "media/capture_days.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace vt::demo::media {
namespace {
using namespace std::chrono;

sys_time utc(int y, int mo, int d, int h, int mi) {
  return sys_days{year{y} / mo / d} + hours{h} + minutes{mi};
}

// Around midnight UTC and into the evening, in no particular order.
const std::vector<sys_time> captures{
    utc(2026, 3, 2, 4, 50), utc(2026, 3, 1, 23, 30), utc(2026, 3, 2, 19, 0),
    utc(2026, 3, 2, 0, 10), utc(2026, 3, 2, 18, 40),
};

// The evening before and after a clock change: the zone's offset is +60 before and
// +120 after, but each call sends one offset for every capture.
const std::vector<sys_time> around_a_clock_change{
    utc(2026, 3, 28, 22, 30),
    utc(2026, 3, 28, 23, 15),
    utc(2026, 3, 29, 8, 0),
    utc(2026, 3, 29, 21, 45),
};

struct days_case {
  const char* name;
  const std::vector<sys_time>* captures;
  int offset;
  std::vector<day_count> expected;  // newest first
};

class DayCounts : public ::testing::TestWithParam<days_case> {};

TEST_P(DayCounts, group_captures_by_the_local_date_of_the_offset_sent) {
  const auto& c = GetParam();
  auto days = count_days(*c.captures, c.offset);
  ASSERT_EQ(days.size(), c.expected.size());
  for (std::size_t i = 0; i < days.size(); ++i) {
    EXPECT_EQ(days[i].date, c.expected[i].date) << i;
    EXPECT_EQ(days[i].count, c.expected[i].count) << days[i].date;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DayCounts,
    ::testing::Values(
        days_case{"utc", &captures, 0, {{"2026-03-02", 4}, {"2026-03-01", 1}}},
        // 23:30 UTC is already the next morning an hour east.
        days_case{"one_hour_east", &captures, 60, {{"2026-03-02", 5}}},
        // Five hours west, the small hours of the 2nd still belong to the 1st.
        days_case{"five_hours_west", &captures, -300, {{"2026-03-02", 2}, {"2026-03-01", 3}}},
        // Half-hour offsets: 18:40 UTC is 00:10 on the 3rd in India.
        days_case{"five_and_a_half_hours_east", &captures, 330, {{"2026-03-03", 2}, {"2026-03-02", 3}}},
        days_case{"the_farthest_east", &captures, 840, {{"2026-03-03", 2}, {"2026-03-02", 3}}},
        days_case{"the_farthest_west", &captures, -840, {{"2026-03-02", 2}, {"2026-03-01", 3}}},
        days_case{"winter_offset_at_a_clock_change",
                  &around_a_clock_change,
                  60,
                  {{"2026-03-29", 3}, {"2026-03-28", 1}}},
        days_case{"summer_offset_at_a_clock_change", &around_a_clock_change, 120, {{"2026-03-29", 4}}},
        days_case{
            "utc_at_a_clock_change", &around_a_clock_change, 0, {{"2026-03-29", 2}, {"2026-03-28", 2}}}),
    [](const auto& info) { return std::string{info.param.name}; });

TEST(DayCounts, no_captures_give_no_days) { EXPECT_TRUE(count_days({}, 60).empty()); }

TEST(DayCounts, a_day_that_comes_back_later_in_the_list_is_counted_once) {
  std::vector<sys_time> interleaved{utc(2026, 3, 2, 9, 0), utc(2026, 3, 3, 9, 0), utc(2026, 3, 2, 10, 0)};
  auto days = count_days(interleaved, 0);
  ASSERT_EQ(days.size(), 2u);
  EXPECT_EQ(days[0].date, "2026-03-03");
  EXPECT_EQ(days[1].date, "2026-03-02");
  EXPECT_EQ(days[1].count, 2u);
}
}  // namespace
}  // namespace vt::demo::media
