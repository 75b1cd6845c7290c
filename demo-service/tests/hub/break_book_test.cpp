/*
 * Tests break_book, an in-memory record of breaks kept per machine. start opens at most one break
 * per machine and returns a Started event, and end closes it with its elapsed time. check_overstay
 * yields one Overstay per break once the plan is passed. summary totals, per machine, the breaks
 * that started inside a window, each clipped to its end or to the given now. Every time is a fixed
 * offset from one constant midnight, so every expected number is exact.
 */
#include "hub/break_book.hpp"

#include "state/fleet_store.hpp"

#include <gtest/gtest.h>

namespace vt::demo {
namespace {
using json = nlohmann::json;
using namespace std::chrono;
using namespace std::chrono_literals;

// 2026-03-02T00:00:00Z
const sys_time midnight = sys_days{year{2026} / 3 / 2};

TEST(break_book_changes, a_break_starts_once_and_ends_with_its_length) {
  break_book b;
  // The Started event carries the start time as UTC text with milliseconds, and 0 elapsed seconds.
  auto s = b.start("vm-1", "Zoë", midnight + 9h, 600);
  ASSERT_TRUE(s);
  EXPECT_EQ(to_json(*s), json::parse(R"({"kind":"Started","virtualMachineId":"vm-1","who":"Zoë",
    "startedUtc":"2026-03-02T09:00:00.000Z","plannedDurationSeconds":600,"elapsedSeconds":0})"));
  // While a break is open, a second start returns nothing.
  EXPECT_FALSE(b.start("vm-1", "Zoë", midnight + 9h + 1min, 300)) << "already on a break";
  EXPECT_TRUE(b.on_break("vm-1"));

  auto e = b.end("vm-1", midnight + 9h + 7min);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->kind, "Ended");
  // From 9:00 to 9:07 is 420 s; the planned 600 plays no part in the result.
  EXPECT_EQ(e->elapsed_seconds, 420);
  EXPECT_FALSE(b.on_break("vm-1"));
  EXPECT_FALSE(b.end("vm-1", midnight + 10h)) << "nothing left to end";
  // Ending an unknown machine returns nothing rather than failing.
  EXPECT_FALSE(b.end("vm-unknown", midnight + 10h));
  EXPECT_TRUE(b.start("vm-1", "Zoë", midnight + 11h, 300)) << "a new break after the last ended";
}

struct overstay_case {
  const char* name;
  seconds elapsed;
  bool fires;
};
class break_book_overstay : public ::testing::TestWithParam<overstay_case> {};

// The plan is 300 s: 300 s does not fire and 301 s does, so only elapsed time strictly past the
// plan counts as overstay.
TEST_P(break_book_overstay, fires_only_once_the_plan_is_exceeded) {
  break_book b;
  b.start("vm-1", "Ana", midnight, 300);
  auto o = b.check_overstay("vm-1", midnight + GetParam().elapsed);
  EXPECT_EQ(o.has_value(), GetParam().fires);
  if (o) {
    EXPECT_EQ(o->kind, "Overstay");
    EXPECT_EQ(o->elapsed_seconds, GetParam().elapsed.count());
    EXPECT_EQ(o->planned_duration_seconds, 300);
  }
}
INSTANTIATE_TEST_SUITE_P(table, break_book_overstay,
                         ::testing::Values(overstay_case{"halfway", 150s, false},
                                           overstay_case{"exactly_the_plan", 300s, false},
                                           overstay_case{"one_second_over", 301s, true},
                                           overstay_case{"long_over", 3000s, true}),
                         [](const auto& i) { return std::string{i.param.name}; });

TEST(break_book_overstay_once, the_overstay_event_is_sent_once_per_break_and_never_after_the_end) {
  break_book b;
  b.start("vm-1", "Ana", midnight, 300);
  // 400 s passes the 300 s plan and fires. The check at 500 s stays silent although the break is
  // still over its plan.
  EXPECT_TRUE(b.check_overstay("vm-1", midnight + 400s));
  EXPECT_FALSE(b.check_overstay("vm-1", midnight + 500s));
  b.end("vm-1", midnight + 600s);
  // Once the break has ended, no overstay is reported.
  EXPECT_FALSE(b.check_overstay("vm-1", midnight + 700s));
  b.start("vm-1", "Ana", midnight + 1h, 60);
  // The new break's 60 s plan is passed at 61 s and fires again.
  EXPECT_TRUE(b.check_overstay("vm-1", midnight + 1h + 61s)) << "a new break can run over again";
}

TEST(break_book_summary, counts_the_window_s_breaks_and_the_running_one_up_to_now) {
  break_book b;
  // A break before midnight falls outside a window that starts at midnight.
  b.record_finished("vm-a", "A", midnight - 2h, midnight - 1h, 600);  // yesterday: outside
  b.record_finished("vm-a", "A", midnight + 8h, midnight + 8h + 10min, 600);
  b.record_finished("vm-a", "A", midnight + 10h, midnight + 10h + 5min, 900);
  b.start("vm-b", "B", midnight + 11h, 300);
  b.record_finished("vm-c", "C", midnight - 3h, midnight - 2h, 600);  // only yesterday
  auto now = midnight + 11h + 6min;

  // vm-a totals 600 + 300 = 900 s over 2 breaks; its planned lengths do not enter the total. vm-b
  // runs from 11:00 to now 11:06, 360 s, past its 300 s plan, so it counts as overstay. vm-c has
  // nothing in the window and is left out.
  auto list = b.summary(midnight, now, now);
  // The test expects vm-a before vm-b.
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(to_json(list[0]), json::parse(R"({"virtualMachineId":"vm-a","totalBreakSeconds":900,
    "breakCount":2,"onBreak":false,"activeBreakStartedUtc":null,"activeBreakPlannedSeconds":0,
    "activeBreakIsOverstay":false})"));
  EXPECT_EQ(to_json(list[1]), json::parse(R"({"virtualMachineId":"vm-b","totalBreakSeconds":360,
    "breakCount":1,"onBreak":true,"activeBreakStartedUtc":"2026-03-02T11:00:00.000Z",
    "activeBreakPlannedSeconds":300,"activeBreakIsOverstay":true})"));
}

struct window_case {
  const char* name;
  sys_time from;
  sys_time to;
  std::int64_t total;
  std::int64_t count;
};
class break_book_window : public ::testing::TestWithParam<window_case> {};

TEST_P(break_book_window, a_break_counts_when_it_started_inside_the_window_and_only_up_to_its_end) {
  break_book b;
  // The breaks are 9:00–9:10 (600 s) and 12:00–12:20 (1200 s).
  b.record_finished("vm", "A", midnight + 9h, midnight + 9h + 10min, 600);
  b.record_finished("vm", "A", midnight + 12h, midnight + 12h + 20min, 600);
  const auto& c = GetParam();
  // now is 20:00, after both breaks, so only the window's end can clip them. Ending at 12:05 gives
  // 600 + 300 = 900 s over 2 breaks; starting at 11:00 keeps only the 1200 s break.
  auto list = b.summary(c.from, c.to, midnight + 20h);
  // A machine with no break in the window gets no entry at all, rather than an entry of zeros.
  if (c.count == 0) {
    EXPECT_TRUE(list.empty());
    return;
  }
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].total_break_seconds, c.total);
  EXPECT_EQ(list[0].break_count, c.count);
}
INSTANTIATE_TEST_SUITE_P(
    table, break_book_window,
    ::testing::Values(window_case{"whole_day", midnight, midnight + 20h, 1800, 2},
                      window_case{"morning_only", midnight, midnight + 10h, 600, 1},
                      window_case{"cut_inside_the_second_break", midnight, midnight + 12h + 5min, 900, 2},
                      window_case{"afternoon_only", midnight + 11h, midnight + 20h, 1200, 1},
                      window_case{"before_any_break", midnight, midnight + 8h, 0, 0}),
    [](const auto& i) { return std::string{i.param.name}; });

TEST(break_book_summary, clear_forgets_everything) {
  break_book b;
  b.start("vm", "A", midnight, 60);
  // clear also drops a break that is still running.
  b.clear();
  EXPECT_TRUE(b.summary(midnight, midnight + 1h, midnight + 1h).empty());
  EXPECT_TRUE(b.machines_on_break().empty());
}

}  // namespace
}  // namespace vt::demo
