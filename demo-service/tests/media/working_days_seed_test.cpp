// One employee's ten busy days: the scale, the calendar, what is saved and what
// the pictures show.
#include "media/screen_activity.hpp"
#include "media/working_days_seed.hpp"
#include "media_fixture.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace vt::demo::media {
namespace {
using namespace std::chrono;

// Every test takes pictures from the one media library that the fixture shares. That is why seeded
// screenshots can share a base blob and the picture test below can count distinct bases by
// pointer.
media_library& library() { return *testing::shared_library(); }

// A Wednesday afternoon: the ten days back hold one weekend and two part weeks.
const sys_time now = sys_days{year{2026} / 12 / 16} + hours{15} + minutes{7};

// Builds the single seeded machine. Callers vary only the department, which picks the activity
// mix; the parameterised fleet test overwrites the id and employee name for each member.
vm_record machine(std::string department = "Finance") {
  vm_record vm;
  vm.id = "vm-busy";
  vm.name = "WS-FIN-001";
  vm.vm_code = "FIN-1001";
  vm.employee_name = "Zoë Müller";
  vm.department = std::move(department);
  return vm;
}

// Generated on the first call with seed 42 and kept in a function-local static, so the first five
// tests read one shared list and the determinism test compares fresh runs against it. Changing
// machine() or now shifts every test that reads it.
const std::vector<media_item>& finance_days() {
  static auto items = working_days_media(machine(), 42, now, library());
  return items;
}

// The time is floored to its UTC day before the weekday is taken, so a capture at any hour of a
// UTC Saturday or Sunday counts as weekend.
bool weekend(sys_time t) {
  weekday wd{floor<days>(t)};
  return wd == Saturday || wd == Sunday;
}

// Every item must fall between now and the midnight working_days_span - 1 days before today. With
// a span of ten and a Wednesday now, that runs from the Monday of the week before through today:
// five weekdays, a weekend and three weekdays, hence the eight screenshot days expected below.
TEST(WorkingDays, hundreds_of_screenshots_on_each_full_working_day_and_none_at_weekends) {
  std::map<sys_days, std::size_t> per_day;
  for (const auto& it : finance_days()) {
    EXPECT_LT(it.captured, now);
    EXPECT_GE(it.captured, floor<days>(now) - days{working_days_span - 1});
    EXPECT_FALSE(weekend(it.captured)) << utc_text(it.captured);
    if (it.kind == media_kind::screenshot) ++per_day[floor<days>(it.captured)];
  }
  std::size_t total = 0, above_a_page_and_more = 0;
  for (auto [day, count] : per_day) {
    // The total is added before today is skipped, so today's partial count still helps reach the
    // two thousand floor.
    total += count;
    if (day == floor<days>(now)) continue;  // today is still going
    EXPECT_GE(count, 250u) << utc_text(day);
    EXPECT_LE(count, 550u) << utc_text(day);
    // The comparison yields a bool added as 0 or 1, so at least one full day must rise clearly
    // above the 250 floor.
    above_a_page_and_more += count > 340;
  }
  EXPECT_EQ(per_day.size(), 8u) << "five days last week, three this week";
  EXPECT_GE(total, 2000u);
  EXPECT_GE(above_a_page_and_more, 1u);
}

// Scheduled recordings must last exactly 300 seconds, while on-demand ones need only a positive
// length. Every recording of either trigger must weigh more than 300,000 bytes, and the two
// triggers together must total between 150 and 500.
TEST(WorkingDays, recordings_are_five_minute_clips_with_some_made_on_demand) {
  std::size_t scheduled = 0, on_demand = 0;
  for (const auto& it : finance_days()) {
    if (it.kind != media_kind::recording) continue;
    if (it.trigger == recording_trigger::scheduled) {
      ++scheduled;
      EXPECT_EQ(it.duration_seconds, 300);
    } else {
      ++on_demand;
      EXPECT_GT(it.duration_seconds, 0);
    }
    EXPECT_GT(it.size_bytes(), 300'000u) << "about what a clip of that length weighs";
  }
  EXPECT_GE(scheduled + on_demand, 150u);
  EXPECT_LE(scheduled + on_demand, 500u);
  EXPECT_GE(on_demand, 1u);
}

// Items split into pending and saved. newest_saved starts at the clock's epoch, so std::max picks
// up the first saved capture. Exactly three screenshots and one recording may be pending, and each
// pending screenshot must come less than thirty minutes after the newest saved item. An item whose
// image is gone must not be pending and must have no base blob.
TEST(WorkingDays, only_the_newest_captures_wait_for_the_archiver) {
  std::map<media_kind, std::vector<const media_item*>> pending;
  sys_time newest_saved{};
  std::size_t gone = 0;
  for (const auto& it : finance_days()) {
    if (it.pending())
      pending[it.kind].push_back(&it);
    else
      newest_saved = std::max(newest_saved, it.captured);
    if (it.image_gone) {
      ++gone;
      EXPECT_FALSE(it.pending()) << "no picture to save";
      EXPECT_FALSE(it.blob.base);
    }
  }
  EXPECT_EQ(pending[media_kind::screenshot].size(), 3u);
  EXPECT_EQ(pending[media_kind::recording].size(), 1u);
  for (const auto* it : pending[media_kind::screenshot]) EXPECT_GT(it->captured, newest_saved - minutes{30});
  EXPECT_GE(gone, 1u);
}

// Keys and ids must be unique over all items, recordings and gone images included. For the
// remaining screenshots, distinct base blobs are counted by address and must number between three
// and the count of Finance choices. Each screenshot must be padded past its base size, and its
// window title must come from a Finance choice and match the scene drawn for it.
TEST(WorkingDays, a_handful_of_pictures_each_made_unique_and_showing_the_activity) {
  std::set<const std::string*> bases;
  std::set<std::string> keys, ids;
  const auto choices = activity_choices("Finance");
  for (const auto& it : finance_days()) {
    EXPECT_TRUE(keys.insert(it.key).second) << it.key;
    EXPECT_TRUE(ids.insert(it.id).second) << it.id;
    if (it.kind != media_kind::screenshot || it.image_gone) continue;
    bases.insert(it.blob.base.get());
    EXPECT_GT(it.blob.size, it.blob.base->size()) << "padded with its own tag";
    EXPECT_NE(
        std::ranges::find_if(
            choices, [&](const activity_choice& c) { return c.window_title == it.activity.window_title; }),
        choices.end());
    auto scene = scene_of(it);
    EXPECT_EQ(scene.front_app, it.activity.shown);
    EXPECT_EQ(scene.front_title, it.activity.window_title);
  }
  EXPECT_LE(bases.size(), choices.size());
  EXPECT_GE(bases.size(), 3u);
}

// The same seed, machine and time must give the same list: every 97th item, starting at index 0,
// is compared on id, capture time and blob size. A run an hour later must keep yesterday's ids,
// and seed 43 must change the first id.
TEST(WorkingDays, the_same_seed_machine_and_time_give_the_same_days) {
  auto again = working_days_media(machine(), 42, now, library());
  ASSERT_EQ(again.size(), finance_days().size());
  for (std::size_t i = 0; i < again.size(); i += 97) {
    EXPECT_EQ(again[i].id, finance_days()[i].id);
    EXPECT_EQ(again[i].captured, finance_days()[i].captured);
    EXPECT_EQ(again[i].blob.size, finance_days()[i].blob.size);
  }
  // An hour later the earlier days are as they were.
  auto later = working_days_media(machine(), 42, now + hours{1}, library());
  auto yesterday = floor<days>(now) - days{1};
  auto of_day = [&](const std::vector<media_item>& items) {
    std::set<std::string> out;
    for (const auto& it : items)
      if (floor<days>(it.captured) == yesterday) out.insert(it.id);
    return out;
  };
  EXPECT_EQ(of_day(later), of_day(finance_days()));
  EXPECT_NE(working_days_media(machine(), 43, now, library()).front().id, finance_days().front().id);
}

// For each department with seed 7, the applications seen in screenshots must equal the set
// offered, so every offered application appears at least once and nothing outside the list does.
TEST(WorkingDays, each_department_works_in_its_own_applications) {
  for (const char* department : {"Engineering", "Sales", "Legal"}) {
    std::set<std::string> seen;
    for (const auto& it : working_days_media(machine(department), 7, now, library()))
      if (it.kind == media_kind::screenshot) seen.insert(it.activity.application);
    std::set<std::string> offered;
    for (const auto& c : activity_choices(department)) offered.insert(std::string{c.application});
    EXPECT_EQ(seen, offered) << department;
  }
}

// One parameter row; name becomes the test's suffix through the name lambda given to
// INSTANTIATE_TEST_SUITE_P.
struct busy_case {
  const char* name;
  std::vector<std::string> employees;  // one machine each, in fleet order
  int expected;                        // index, or -1 for none
};

class BusyMachine : public ::testing::TestWithParam<busy_case> {};

// Each member gets a distinct id. expected points into the same vector, so EXPECT_EQ compares
// addresses and busy_machine must return a pointer into the fleet it was given, or nullptr. An
// empty employee name counts as no employee, so in the second row index 1 wins.
TEST_P(BusyMachine, is_the_first_with_an_employee) {
  const auto& c = GetParam();
  std::vector<vm_record> fleet;
  for (std::size_t i = 0; i < c.employees.size(); ++i) {
    auto vm = machine();
    vm.id = "vm-" + std::to_string(i);
    vm.employee_name = c.employees[i];
    fleet.push_back(vm);
  }
  const auto* busy = busy_machine(fleet);
  const vm_record* expected = c.expected < 0 ? nullptr : &fleet[static_cast<std::size_t>(c.expected)];
  EXPECT_EQ(busy, expected);
}

// The four rows cover the first member taking it, skipping an unassigned member, a fleet of only
// unassigned members and an empty fleet; the last two expect nullptr.
INSTANTIATE_TEST_SUITE_P(Cases, BusyMachine,
                         ::testing::Values(busy_case{"the_first", {"Ann", "Bo"}, 0},
                                           busy_case{"after_an_unassigned_one", {"", "Bo", "Cy"}, 1},
                                           busy_case{"none_assigned", {"", ""}, -1},
                                           busy_case{"an_empty_fleet", {}, -1}),
                         [](const auto& info) { return std::string{info.param.name}; });
}  // namespace
}  // namespace vt::demo::media
