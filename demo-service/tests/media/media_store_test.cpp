/*
 * Exercises media_store through its public calls. replace loads items, pending pages one kind in
 * capture-then-id order behind an opaque cursor, and receive matches receipts by kind, key and
 * exact size and marks items saved. clear drops a machine's saved items captured up to a cut-off,
 * and status summarizes pending media and disk space. Fault hooks refuse receipts or truncate
 * downloads for a set number of calls, while add, remove_where and forget must keep the id, key
 * and machine lookups consistent.
 */
#include "media/media_store.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

namespace vt::demo::media {
namespace {
using namespace std::chrono;

const sys_time t0 = sys_time{seconds{1'740'992'707}};  // 2025-03-03T09:05:07Z

// Fills every field a test reads; the blob holds size copies of 'x', so size_bytes() equals size,
// and the default 1000 is the size most receipts here quote.
media_item item(media_kind kind, std::string id, std::string key, sys_time captured, std::string vm = "vm-1",
                std::size_t size = 1000) {
  media_item it;
  it.id = std::move(id);
  it.kind = kind;
  it.key = std::move(key);
  it.vm_id = std::move(vm);
  it.vm_name = "PC-7";
  it.employee_name = "Ann Lee";
  it.captured = captured;
  it.file_extension = kind == media_kind::recording ? "mp4" : "jpg";
  it.blob = plain_blob(std::make_shared<const std::string>(size, 'x'), container::mp4);
  return it;
}

// n screenshots and n/3 recordings; some share a capture time so the id breaks the tie.
std::vector<media_item> mixed(int n) {
  // Example: the offsets (i*7)%50 repeat every 50 screenshots, so i=0 and i=50 both land at t0 and
  // only the ids s1000 and s1050 order them; recordings cycle through four seconds.
  std::vector<media_item> out;
  for (int i = 0; i < n; ++i)
    out.push_back(item(media_kind::screenshot, "s" + std::to_string(1000 + i),
                       "shots/vm-1/" + std::to_string(i), t0 + seconds{(i * 7) % 50}));
  for (int i = 0; i < n / 3; ++i)
    out.push_back(item(media_kind::recording, "r" + std::to_string(1000 + i), "rec/2025/" + std::to_string(i),
                       t0 + seconds{i % 4}));
  return out;
}

std::vector<std::string> all_pages(const media_store& store, media_kind kind, std::size_t limit,
                                   int* pages = nullptr) {
  std::vector<std::string> keys;
  // No cursor asks for the first page; each later call passes the previous page's next_cursor.
  std::optional<std::string> cursor;
  int count = 0;
  for (;;) {
    auto page = store.pending(kind, limit, cursor);
    EXPECT_TRUE(page) << page.error();
    // Stops on an error so a failing store cannot keep the walk looping.
    if (!page) break;
    ++count;
    EXPECT_LE(page->items.size(), limit);
    for (const auto& it : page->items) {
      EXPECT_EQ(it.kind, kind);
      keys.push_back(it.key);
    }
    // An empty next_cursor is the only end signal; a full page alone does not end the walk.
    if (page->next_cursor.empty()) break;
    cursor = page->next_cursor;
  }
  if (pages) *pages = count;
  return keys;
}

struct paging_case {
  int screenshots;
  std::size_t limit;
  int pages;
};

class CursorPaging : public ::testing::TestWithParam<paging_case> {};

TEST_P(CursorPaging, pages_cover_every_pending_item_once_in_capture_order) {
  const auto& c = GetParam();
  media_store store;
  store.replace(mixed(c.screenshots));
  int pages = 0;
  auto keys = all_pages(store, media_kind::screenshot, c.limit, &pages);
  // Each screenshot must appear exactly once across the pages, with recordings filtered out.
  EXPECT_EQ(keys.size(), static_cast<std::size_t>(c.screenshots));
  EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()).size(), keys.size()) << "no key twice";
  EXPECT_EQ(pages, c.pages);
  // Stable order: capture time, then id.
  auto held = store.items();
  std::vector<std::string> expected;
  for (const auto& it : held)
    if (it.kind == media_kind::screenshot) expected.push_back(it.key);
  EXPECT_EQ(keys, expected);
  // Each neighbouring pair of held items must be ordered by capture time, with the id deciding
  // equal times.
  for (std::size_t i = 1; i < held.size(); ++i)
    EXPECT_TRUE(held[i - 1].captured < held[i].captured ||
                (held[i - 1].captured == held[i].captured && held[i - 1].id < held[i].id));
}

// Pages are ceil(screenshots/limit), with one empty page when there are none. For example, 250 at
// 7 make 35 full pages and one of 5, so 36, and 101 at 100 make 2. 100 at 100 make one page with
// no trailing empty one.
INSTANTIATE_TEST_SUITE_P(Limits, CursorPaging,
                         ::testing::Values(paging_case{0, 100, 1}, paging_case{1, 1, 1}, paging_case{2, 1, 2},
                                           paging_case{10, 3, 4}, paging_case{99, 100, 1},
                                           paging_case{100, 100, 1}, paging_case{101, 100, 2},
                                           paging_case{250, 7, 36}, paging_case{600, 500, 2}));

TEST(MediaStore, an_exactly_full_last_page_ends_without_a_cursor) {
  media_store store;
  store.replace(mixed(6));
  // Six screenshots at limit six: the store must see that nothing follows rather than hand out a
  // cursor to an empty page.
  auto page = store.pending(media_kind::screenshot, 6, std::nullopt);
  ASSERT_TRUE(page);
  EXPECT_EQ(page->items.size(), 6u);
  EXPECT_TRUE(page->next_cursor.empty());
}

TEST(MediaStore, items_receipted_between_pages_drop_out_without_skipping_others) {
  media_store store;
  store.replace(mixed(30));
  // mixed(30) holds 30 screenshots, so this takes the first ten.
  auto first = store.pending(media_kind::screenshot, 10, std::nullopt);
  ASSERT_TRUE(first);
  // Save the first page and two items of the next page, as another computer might.
  std::vector<receipt_entry> saved;
  for (const auto& it : first->items) saved.push_back({it.kind, it.key, it.size_bytes()});
  // This page is only read to pick keys to receipt; its cursor is never followed.
  auto peek = store.pending(media_kind::screenshot, 12, first->next_cursor);
  saved.push_back({media_kind::screenshot, peek->items[0].key, 1000});
  saved.push_back({media_kind::screenshot, peek->items[5].key, 1000});
  // Ten from the first page plus two peeked entries; the sizes match because every fixture item
  // holds 1000 bytes.
  ASSERT_EQ(store.receive("OTHER-PC", saved, t0).accepted, 12u);

  std::vector<std::string> rest;
  std::optional<std::string> cursor = first->next_cursor;
  while (cursor) {
    auto page = store.pending(media_kind::screenshot, 4, cursor);
    ASSERT_TRUE(page);
    for (const auto& it : page->items) rest.push_back(it.key);
    cursor = page->next_cursor.empty() ? std::nullopt : std::optional{page->next_cursor};
  }
  // Resuming from the old cursor continues after the first page's last item by position, not by
  // offset: 30 minus 12 saved leaves 18. The two saved peeked items vanish, and peek[1], still
  // pending, is not skipped.
  EXPECT_EQ(rest.size(), 18u);
  std::set<std::string> unique(rest.begin(), rest.end());
  EXPECT_FALSE(unique.contains(peek->items[0].key));
  EXPECT_FALSE(unique.contains(peek->items[5].key));
  EXPECT_TRUE(unique.contains(peek->items[1].key));
}

TEST(MediaStore, listing_one_kind_never_shows_the_other) {
  media_store store;
  // mixed(9) adds three recordings, which take two pages at limit two.
  store.replace(mixed(9));
  auto recs = all_pages(store, media_kind::recording, 2);
  EXPECT_EQ(recs.size(), 3u);
  for (const auto& k : recs) EXPECT_TRUE(k.starts_with("rec/"));
}

struct bad_cursor_case {
  const char* name;
  std::string cursor;
};

class BadCursor : public ::testing::TestWithParam<bad_cursor_case> {};

TEST_P(BadCursor, is_refused_with_a_text) {
  media_store store;
  store.replace(mixed(5));
  // Every case must fail with the same message, whether the text is not a cursor at all or is a
  // valid cursor made for the other kind.
  auto page = store.pending(media_kind::screenshot, 2, GetParam().cursor);
  ASSERT_FALSE(page);
  EXPECT_EQ(page.error(), "The cursor is not valid for this list; start again without one.");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadCursor,
    ::testing::Values(bad_cursor_case{"garbage", "hello"}, bad_cursor_case{"prefix_only", "c1"},
                      bad_cursor_case{"odd_length", "c1abc"}, bad_cursor_case{"not_hex", "c1zz"},
                      bad_cursor_case{"other_kind", make_cursor(media_kind::recording, t0, "r1000")},
                      bad_cursor_case{"no_id", "c1" + std::string{"533a313a"}},
                      bad_cursor_case{"bad_time", "c1" + std::string{"533a78793a6964"}}),
    [](const auto& info) { return std::string{info.param.name}; });

TEST(MediaStore, a_cursor_reads_back_what_it_was_made_of) {
  // The id contains colons and the time has milliseconds, so reading it back must keep the id
  // whole and the time unrounded.
  auto c = make_cursor(media_kind::screenshot, t0 + milliseconds{123}, "id:with:colons");
  auto pos = read_cursor(c);
  ASSERT_TRUE(pos);
  EXPECT_EQ(pos->kind, media_kind::screenshot);
  EXPECT_EQ(pos->captured, t0 + milliseconds{123});
  EXPECT_EQ(pos->id, "id:with:colons");
}

struct receipt_case {
  const char* name;
  receipt_entry entry;
  std::size_t accepted;
  std::string rejected;  // empty: none
};

class Receipts : public ::testing::TestWithParam<receipt_case> {};

TEST_P(Receipts, decide_each_entry) {
  const auto& c = GetParam();
  media_store store;
  // One item per kind, so each case leaves either zero or one item of the entry's kind pending.
  store.replace({item(media_kind::recording, "r1", "rec/2025/a", t0, "vm-1", 5000),
                 item(media_kind::screenshot, "s1", "shots/vm-1/a.jpg", t0, "vm-1", 700)});
  // The receipt time is an hour after capture, so last_saved can be told apart as coming from this
  // call.
  auto r = store.receive("ADMIN-PC", {c.entry}, t0 + hours{1});
  EXPECT_EQ(r.accepted, c.accepted);
  if (c.rejected.empty()) {
    EXPECT_TRUE(r.rejected.empty());
  } else {
    ASSERT_EQ(r.rejected.size(), 1u);
    EXPECT_EQ(r.rejected[0], c.rejected);
  }
  auto pending = store.pending(c.entry.kind, 10, std::nullopt);
  EXPECT_EQ(pending->items.size(), 1 - c.accepted) << "accepted items are no longer pending";
  auto status = store.status();
  // Only an accepted entry records the save time and the device; a refused one leaves status with
  // no last save.
  if (c.accepted) {
    ASSERT_TRUE(status.last_saved);
    EXPECT_EQ(*status.last_saved, t0 + hours{1});
    EXPECT_EQ(status.last_saved_device, "ADMIN-PC");
  } else {
    EXPECT_FALSE(status.last_saved);
  }
}

// Keys are looked up within the entry's kind, and the size must match exactly; one byte fewer or
// more is refused, and the message quotes both figures.
INSTANTIATE_TEST_SUITE_P(
    Cases, Receipts,
    ::testing::Values(
        receipt_case{"recording_accepted", {media_kind::recording, "rec/2025/a", 5000}, 1, ""},
        receipt_case{"screenshot_accepted", {media_kind::screenshot, "shots/vm-1/a.jpg", 700}, 1, ""},
        receipt_case{"unknown_key",
                     {media_kind::recording, "rec/2025/zz", 5000},
                     0,
                     "No recording with the key \"rec/2025/zz\" is held by the server."},
        receipt_case{"key_of_the_other_kind",
                     {media_kind::screenshot, "rec/2025/a", 5000},
                     0,
                     "No screenshot with the key \"rec/2025/a\" is held by the server."},
        receipt_case{"smaller_size",
                     {media_kind::recording, "rec/2025/a", 4999},
                     0,
                     "The saved copy of \"rec/2025/a\" has 4999 bytes; the server holds 5000."},
        receipt_case{"larger_size",
                     {media_kind::screenshot, "shots/vm-1/a.jpg", 701},
                     0,
                     "The saved copy of \"shots/vm-1/a.jpg\" has 701 bytes; the server holds 700."}),
    [](const auto& info) { return std::string{info.param.name}; });

TEST(MediaStore, a_batch_accepts_the_good_entries_and_lists_each_bad_one) {
  media_store store;
  store.replace(mixed(4));
  // Each entry is judged on its own, so bad entries do not spoil the good ones.
  auto r = store.receive("PC",
                         {{media_kind::screenshot, "shots/vm-1/0", 1000},
                          {media_kind::screenshot, "nope", 1},
                          {media_kind::screenshot, "shots/vm-1/1", 1000},
                          {media_kind::screenshot, "shots/vm-1/2", 3}},
                         t0);
  // The two good entries pass, "nope" is unknown, and shots/vm-1/2 quotes 3 bytes against 1000;
  // four screenshots less two saved leave two pending.
  EXPECT_EQ(r.accepted, 2u);
  EXPECT_EQ(r.rejected.size(), 2u);
  EXPECT_EQ(store.status().pending_screenshot_files, 2u);
}

TEST(MediaStore, a_repeated_receipt_is_accepted_and_keeps_the_first_save_time) {
  media_store store;
  store.replace(mixed(1));
  store.receive("PC-A", {{media_kind::screenshot, "shots/vm-1/0", 1000}}, t0);
  // A second receipt for a saved item is still accepted: saved_utc keeps the first time, while
  // saved_device takes the latest caller.
  auto again = store.receive("PC-B", {{media_kind::screenshot, "shots/vm-1/0", 1000}}, t0 + hours{2});
  EXPECT_EQ(again.accepted, 1u);
  auto held = store.items();
  ASSERT_TRUE(held[0].saved_utc);
  EXPECT_EQ(*held[0].saved_utc, t0);
  EXPECT_EQ(held[0].saved_device, "PC-B");
}

TEST(MediaStore, injected_receipt_rejections_refuse_every_entry_for_the_calls_asked) {
  media_store store;
  store.replace(mixed(3));
  // Arms one refusal: the next receive call rejects every entry with this text and marks nothing
  // saved.
  store.reject_receipts(1, "Storage is read-only.");
  std::vector<receipt_entry> two{{media_kind::screenshot, "shots/vm-1/0", 1000},
                                 {media_kind::screenshot, "shots/vm-1/1", 1000}};
  auto refused = store.receive("PC", two, t0);
  EXPECT_EQ(refused.accepted, 0u);
  EXPECT_EQ(refused.rejected, (std::vector<std::string>{"Storage is read-only.", "Storage is read-only."}));
  EXPECT_EQ(store.status().pending_screenshot_files, 3u);
  EXPECT_EQ(store.receive("PC", two, t0).accepted, 2u) << "only the next call was refused";
  // receipts_posted counts calls, the refused one included.
  EXPECT_EQ(store.receipts_posted(), 2u);
}

TEST(MediaStore, injected_truncation_applies_to_the_next_downloads_only) {
  media_store store;
  // Arms two truncated downloads of 10 bytes; each take_truncation hands one out, and the call
  // returns empty once they are used up.
  store.truncate_downloads(2, 10);
  auto a = store.take_truncation(), b = store.take_truncation(), c = store.take_truncation();
  ASSERT_TRUE(a);
  // The outer optional says a truncation applies; the inner one carries the byte count.
  EXPECT_EQ(*a, std::optional<std::uint64_t>{10});
  EXPECT_TRUE(b);
  EXPECT_FALSE(c);
}

// Clearing one machine as of a cut-off.
struct clear_case {
  const char* name;
  bool recordings_allowed, screenshots_allowed;
  clear_result expected;
  std::size_t left;  // items held afterwards
};

class ClearMachine : public ::testing::TestWithParam<clear_case> {};

TEST_P(ClearMachine, removes_only_what_was_saved_before_the_cut_off) {
  const auto& c = GetParam();
  media_store store;
  // Every receipt below is taken five minutes after the cut-off, so the cut-off is compared with
  // capture times.
  auto cut = t0 + minutes{30};
  // For both kinds: r1, s1 and s2 are saved and captured no later than the cut-off, s2 exactly at
  // it, giving 1 recording of 5000 bytes and 2 screenshots of 100+200. r2 and s3 are unsaved and
  // only counted, r3 comes after the cut-off and s4 is on vm-2, so 7 items less 3 leave 4.
  store.replace({
      item(media_kind::recording, "r1", "rec/saved-before", t0, "vm-1", 5000),
      item(media_kind::recording, "r2", "rec/unsaved-before", t0 + minutes{1}, "vm-1", 6000),
      item(media_kind::recording, "r3", "rec/saved-after", cut + seconds{1}, "vm-1", 7000),
      item(media_kind::screenshot, "s1", "shots/saved-before-1", t0, "vm-1", 100),
      item(media_kind::screenshot, "s2", "shots/saved-at-cut", cut, "vm-1", 200),
      item(media_kind::screenshot, "s3", "shots/unsaved-before", t0, "vm-1", 300),
      item(media_kind::screenshot, "s4", "shots/other-machine", t0, "vm-2", 400),
  });
  auto saved = store.receive("PC",
                             {{media_kind::recording, "rec/saved-before", 5000},
                              {media_kind::recording, "rec/saved-after", 7000},
                              {media_kind::screenshot, "shots/saved-before-1", 100},
                              {media_kind::screenshot, "shots/saved-at-cut", 200},
                              {media_kind::screenshot, "shots/other-machine", 400}},
                             cut + minutes{5});
  ASSERT_EQ(saved.accepted, 5u);
  auto r = store.clear("vm-1", cut, c.recordings_allowed, c.screenshots_allowed);
  EXPECT_EQ(r.recordings_cleared, c.expected.recordings_cleared);
  EXPECT_EQ(r.screenshots_cleared, c.expected.screenshots_cleared);
  EXPECT_EQ(r.recording_bytes, c.expected.recording_bytes);
  EXPECT_EQ(r.screenshot_bytes, c.expected.screenshot_bytes);
  EXPECT_EQ(r.recordings_not_saved, c.expected.recordings_not_saved);
  EXPECT_EQ(r.screenshot_files_not_saved, c.expected.screenshot_files_not_saved);
  EXPECT_EQ(store.items().size(), c.left);
  // What was not saved is still pending and still downloadable.
  if (c.recordings_allowed) {
    EXPECT_TRUE(store.find(media_kind::recording, "r2"));
  }
  EXPECT_TRUE(store.find(media_kind::recording, "r3")) << "captured after the cut-off";
  EXPECT_TRUE(store.find(media_kind::screenshot, "s4")) << "another machine";
}

// A kind that is not allowed is neither removed nor counted as not saved, so screenshots_only
// leaves 5 items and recordings_only leaves 6.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClearMachine,
    ::testing::Values(clear_case{"both_kinds", true, true, {1, 2, 5000, 300, 1, 1}, 4},
                      clear_case{"screenshots_only", false, true, {0, 2, 0, 300, 0, 1}, 5},
                      clear_case{"recordings_only", true, false, {1, 0, 5000, 0, 1, 0}, 6}),
    [](const auto& info) { return std::string{info.param.name}; });

TEST(MediaStore, clearing_a_machine_without_media_answers_zeros) {
  media_store store;
  store.replace(mixed(3));
  // vm-9 holds nothing, so every count is zero and the four items of mixed(3) stay.
  auto r = store.clear("vm-9", t0 + hours{1}, true, true);
  EXPECT_EQ(r.recordings_cleared + r.screenshots_cleared + r.recordings_not_saved +
                r.screenshot_files_not_saved,
            0u);
  EXPECT_EQ(store.items().size(), 4u);
}

TEST(MediaStore, status_counts_pending_media_and_the_disk_they_use) {
  media_store store;
  store.replace({item(media_kind::recording, "r1", "rec/a", t0 + hours{2}, "vm-1", 5000),
                 item(media_kind::recording, "r2", "rec/b", t0 + hours{1}, "vm-1", 6000),
                 item(media_kind::screenshot, "s1", "shots/a", t0, "vm-1", 100),
                 item(media_kind::screenshot, "s2", "shots/b", t0 + hours{3}, "vm-2", 200)});
  // Saving s1 leaves r1, r2 and s2 pending: 5000+6000 recording bytes and 200 screenshot bytes.
  store.receive("LAPTOP", {{media_kind::screenshot, "shots/a", 100}}, t0 + hours{4});
  auto s = store.status();
  EXPECT_EQ(s.pending_recordings, 2u);
  EXPECT_EQ(s.pending_recording_bytes, 11000u);
  EXPECT_EQ(s.pending_screenshot_files, 1u);
  EXPECT_EQ(s.pending_screenshot_bytes, 200u);
  ASSERT_TRUE(s.oldest_pending);
  EXPECT_EQ(*s.oldest_pending, t0 + hours{1}) << "the saved screenshot is older but no longer pending";
  EXPECT_EQ(s.server_total_bytes, disk_total_bytes);
  // Free space subtracts every held item, saved or not: 5000+6000+100+200 = 11300.
  EXPECT_EQ(s.server_free_bytes, disk_total_bytes - disk_other_bytes - 11300);
  EXPECT_FALSE(s.intake_paused);
  EXPECT_EQ(s.last_saved_device, "LAPTOP");
}

TEST(MediaStore, status_without_pending_media_has_no_oldest_time) {
  media_store store;
  store.replace({});
  auto s = store.status();
  EXPECT_EQ(s.pending_recordings + s.pending_screenshot_files, 0u);
  EXPECT_FALSE(s.oldest_pending);
  EXPECT_FALSE(s.last_saved);
}

struct override_case {
  const char* name;
  status_overrides overrides;
  bool paused;
  std::uint64_t free, total;
  bool oldest_present;
};

class StatusOverrides : public ::testing::TestWithParam<override_case> {};

TEST_P(StatusOverrides, replace_the_computed_figures) {
  const auto& c = GetParam();
  media_store store;
  store.replace(mixed(3));
  store.set_overrides(c.overrides);
  auto s = store.status();
  EXPECT_EQ(s.intake_paused, c.paused);
  EXPECT_EQ(s.server_free_bytes, c.free);
  EXPECT_EQ(s.server_total_bytes, c.total);
  EXPECT_EQ(s.oldest_pending.has_value(), c.oldest_present);
}

// mixed(3) holds three screenshots and one recording of 1000 bytes each, 4000 in all.
const std::uint64_t seeded_free = disk_total_bytes - disk_other_bytes - 4000;

// The cases fill the pause flag, the oldest time, free bytes and total bytes in that order. Intake
// pauses below five percent free, so 40 of 1000 pauses and 50 does not. An explicit flag wins over
// the free space, a zero total does not pause, and an empty oldest override clears oldest_pending.
INSTANTIATE_TEST_SUITE_P(
    Cases, StatusOverrides,
    ::testing::Values(
        override_case{"none", {}, false, seeded_free, disk_total_bytes, true},
        override_case{"paused",
                      {true, std::nullopt, std::nullopt, std::nullopt},
                      true,
                      seeded_free,
                      disk_total_bytes,
                      true},
        override_case{
            "low_space_pauses_intake", {std::nullopt, std::nullopt, 40, 1000}, true, 40, 1000, true},
        override_case{"exactly_five_percent_free_keeps_intake",
                      {std::nullopt, std::nullopt, 50, 1000},
                      false,
                      50,
                      1000,
                      true},
        override_case{"paused_off_despite_low_space", {false, std::nullopt, 1, 1000}, false, 1, 1000, true},
        override_case{"no_oldest",
                      {std::nullopt, std::optional<sys_time>{}, std::nullopt, std::nullopt},
                      false,
                      seeded_free,
                      disk_total_bytes,
                      false},
        override_case{"no_disk", {std::nullopt, std::nullopt, 0, 0}, false, 0, 0, true}),
    [](const auto& info) { return std::string{info.param.name}; });

TEST(MediaStore, add_refuses_a_key_or_id_already_held) {
  media_store store;
  store.replace(mixed(2));
  // The key is already held as a screenshot, so the whole add is refused with this text.
  auto dup_key = store.add({item(media_kind::screenshot, "new", "shots/vm-1/0", t0)});
  ASSERT_FALSE(dup_key);
  EXPECT_EQ(dup_key.error(), "A screenshot with the key \"shots/vm-1/0\" is already held.");
  // s1000 is an id already held.
  EXPECT_FALSE(store.add({item(media_kind::screenshot, "s1000", "fresh", t0)}));
  // Two new items that share a key with each other are refused too.
  EXPECT_FALSE(store.add(
      {item(media_kind::screenshot, "a", "twice", t0), item(media_kind::screenshot, "b", "twice", t0)}));
  EXPECT_TRUE(store.add({item(media_kind::recording, "s1000", "shots/vm-1/0", t0)})) << "kinds are separate";
  // Two held plus the one accepted add: the refused calls added nothing.
  EXPECT_EQ(store.items().size(), 3u);
}
TEST(MediaStore, remove_where_takes_saved_and_pending_items_and_forgets_their_keys) {
  media_store store;
  store.replace(mixed(6));
  // s1000 is now saved and s1001 still pending, so the removal covers both states.
  store.receive("PC-1", {{media_kind::screenshot, "shots/vm-1/0", 1000}}, t0);
  auto removed = store.remove_where([](const media_item& it) {
    return it.kind == media_kind::screenshot && (it.id == "s1000" || it.id == "s1001");
  });
  ASSERT_EQ(removed.size(), 2u);
  EXPECT_FALSE(store.find(media_kind::screenshot, "s1000"));
  EXPECT_FALSE(store.find(media_kind::screenshot, "s1001"));
  EXPECT_EQ(store.items().size(), 6u);
  auto page = store.pending(media_kind::screenshot, 500, std::nullopt);
  ASSERT_TRUE(page);
  // s1000 was saved and s1001 pending, and both are gone, leaving the other four screenshots
  // pending.
  EXPECT_EQ(page->items.size(), 4u) << "a removed item is no longer pending";
  EXPECT_TRUE(store.add({item(media_kind::screenshot, "s1000", "shots/vm-1/0", t0)}))
      << "its key is free again";
}
struct change_case {
  const char* name;
  std::function<void(media_store&)> change;
  std::size_t left;  // items held afterwards
};

class IndexesAfterChanges : public ::testing::TestWithParam<change_case> {};

// The indexes point into the held items: after every kind of change each item left is
// found by id, receipted by key, and paged on its own machine in capture order.
TEST_P(IndexesAfterChanges, find_every_item_left_by_id_key_and_machine) {
  media_store store;
  // mixed(60) holds 60 screenshots and 20 recordings, 80 items.
  auto held = mixed(60);
  // Indices 0, 4, ..., 76 move to vm-2, which is fifteen screenshots and five recordings, so
  // per-machine paging is checked on two machines for each kind.
  for (std::size_t i = 0; i < held.size(); i += 4) held[i].vm_id = "vm-2";
  store.replace(held);
  GetParam().change(store);
  auto left = store.items();
  ASSERT_EQ(left.size(), GetParam().left);
  std::map<std::pair<media_kind, std::string>, std::vector<sys_time>> per_machine;
  for (const auto& it : left) {
    auto found = store.find(it.kind, it.id);
    ASSERT_TRUE(found) << it.id;
    EXPECT_EQ(found->key, it.key);
    per_machine[{it.kind, it.vm_id}].push_back(it.captured);
  }
  for (const auto& [machine, times] : per_machine) {
    // newest lists a machine's items newest first, so it must match that machine's part of items()
    // read backwards.
    auto page = store.newest(machine.first, machine.second, 0, 1000);
    ASSERT_EQ(page.total, times.size());
    for (std::size_t i = 0; i < times.size(); ++i)
      EXPECT_EQ(page.items[i].captured, times[times.size() - 1 - i]);
  }
  std::vector<receipt_entry> receipts;
  for (const auto& it : left) receipts.push_back({it.kind, it.key, it.size_bytes()});
  // Receipting every item left checks the key lookup after the change.
  EXPECT_EQ(store.receive("PC", receipts, t0).accepted, left.size());
}

// Items left: 80 untouched, 79 after one removal, 53 after every third, 60 once vm-2's twenty are
// forgotten, and 110 with thirty added.
INSTANTIATE_TEST_SUITE_P(
    Cases, IndexesAfterChanges,
    ::testing::Values(
        change_case{"nothing", [](media_store&) {}, 80},
        change_case{
            "one_removed_early_in_the_order",
            [](media_store& s) { s.remove_where([](const media_item& it) { return it.id == "s1000"; }); },
            79},
        change_case{"every_third_removed",
                    [](media_store& s) {
                      int n = 0;
                      // The count assumes the predicate runs once per held item: indices 0, 3,
                      // ..., 78 go, which is 27 of 80, leaving 53.
                      s.remove_where([&](const media_item&) { return n++ % 3 == 0; });
                    },
                    53},
        change_case{"none_removed",
                    [](media_store& s) { s.remove_where([](const media_item&) { return false; }); }, 80},
        change_case{"a_machine_forgotten", [](media_store& s) { s.forget("vm-2"); }, 60},
        change_case{"items_added_before_the_rest",
                    [](media_store& s) {
                      std::vector<media_item> more;
                      // Captured an hour before t0, these sort ahead of every held item, so all of
                      // them go in front of the existing order.
                      for (int i = 0; i < 30; ++i)
                        more.push_back(item(media_kind::screenshot, "early" + std::to_string(i),
                                            "shots/early/" + std::to_string(i), t0 - hours{1} + seconds{i}));
                      ASSERT_TRUE(s.add(std::move(more)));
                    },
                    110}),
    [](const auto& info) { return std::string{info.param.name}; });

}  // namespace
}  // namespace vt::demo::media
