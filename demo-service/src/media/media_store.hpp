#pragma once
// The service's media awaiting a save: pending lists paged by cursor, receipts,
// clearing one workstation, the save status, and the faults test control sets.
// Thread-safe through one mutex; download bytes are made outside it.
#include "media/media_item.hpp"

#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace vt::demo::media {

struct pending_page {
  std::vector<media_item> items;
  std::string next_cursor;  // empty at the end
};

// One page of a workstation's media, newest first, and how many the query covers.
struct browse_page {
  std::vector<media_item> items;
  std::size_t total = 0;
};

// Captures in [from, to): either end may be open.
struct capture_range {
  std::optional<sys_time> from, to;
};

struct receipt_entry {
  media_kind kind;
  std::string key;
  std::uint64_t size_bytes = 0;
};

struct receipt_result {
  std::size_t accepted = 0;
  std::vector<std::string> rejected;
};

struct clear_result {
  std::size_t recordings_cleared = 0, screenshots_cleared = 0;
  std::uint64_t recording_bytes = 0, screenshot_bytes = 0;
  std::size_t recordings_not_saved = 0, screenshot_files_not_saved = 0;
};

struct archive_status {
  std::size_t pending_recordings = 0;
  std::uint64_t pending_recording_bytes = 0;
  std::size_t pending_screenshot_files = 0;
  std::uint64_t pending_screenshot_bytes = 0;
  std::optional<sys_time> oldest_pending;
  bool intake_paused = false;
  std::uint64_t server_free_bytes = 0, server_total_bytes = 0;
  std::optional<sys_time> last_saved;
  std::string last_saved_device;
};

// Test-control settings of the status; an absent member is computed from the state.
struct status_overrides {
  std::optional<bool> intake_paused;
  std::optional<std::optional<sys_time>> oldest_pending;  // a value of nullopt: shown as none
  std::optional<std::uint64_t> server_free_bytes;
  std::optional<std::uint64_t> server_total_bytes;
};

// The server disk the stand-in pretends to have: 2 TB, 61 % used by other data,
// less what the media take; intake pauses below 5 % free.
inline constexpr std::uint64_t disk_total_bytes = 2'000'398'934'016ull;
inline constexpr std::uint64_t disk_other_bytes = disk_total_bytes / 100 * 61;

class media_store {
public:
  // Replaces every item (pending and saved) and forgets receipts, overrides and faults.
  // Items are ordered by capture time, then id; ids and (kind, key) must be unique.
  void replace(std::vector<media_item> items, std::optional<sys_time> last_saved = std::nullopt,
               std::string last_saved_device = {});
  // Adds items; fails with a text when an id or (kind, key) is already held.
  std::expected<void, std::string> add(std::vector<media_item> items);

  // Pending items of one kind after the cursor, at most `limit` (1..500).
  // A cursor that this store did not make, or of another kind, is refused.
  std::expected<pending_page, std::string> pending(media_kind kind, std::size_t limit,
                                                   const std::optional<std::string>& cursor) const;
  std::optional<media_item> find(media_kind kind, const std::string& id) const;

  // One workstation's items of a kind, newest first: `limit` from `offset` within the range.
  browse_page newest(media_kind kind, const std::string& vm_id, std::size_t offset, std::size_t limit,
                     const capture_range& range = {}) const;
  // The capture times of one workstation's items of a kind, oldest first.
  std::vector<sys_time> capture_times(media_kind kind, const std::string& vm_id) const;

  receipt_result receive(const std::string& device, const std::vector<receipt_entry>& entries, sys_time now);
  // Removes the saved media of one workstation captured at or before `as_of`, of the
  // kinds allowed; counts what was not saved, which stays.
  clear_result clear(const std::string& vm_id, sys_time as_of, bool recordings, bool screenshots);
  // A deleted workstation's media go with it, saved or not. Returns how many went.
  std::size_t forget(const std::string& vm_id);
  // Removes every item the predicate picks, saved or not, and returns them (deletions
  // by an administrator, retention); a removed item is no longer pending either.
  std::vector<media_item> remove_where(const std::function<bool(const media_item&)>& pick);
  archive_status status() const;

  void set_overrides(status_overrides o);
  void set_last_saved(std::optional<sys_time> when, std::string device);
  // Faults: the next `count` downloads answer only the first `keep` bytes (half when
  // absent); the next `count` receipt calls reject every entry with `text`.
  void truncate_downloads(int count, std::optional<std::uint64_t> keep);
  std::optional<std::optional<std::uint64_t>> take_truncation();  // outer: one applies
  void reject_receipts(int count, std::string text);

  std::vector<media_item> items() const;  // every item held, in order
  std::size_t receipts_posted() const;

private:
  void index_locked();

  mutable std::mutex m_mutex;
  std::vector<media_item> m_items;
  std::map<std::pair<media_kind, std::string>, std::size_t> m_by_key;
  std::map<std::pair<media_kind, std::string>, std::size_t> m_by_id;
  // Per workstation and kind, the positions of its items in capture order: a page or a
  // day count reads only that machine's items, however many the others hold.
  std::map<std::pair<media_kind, std::string>, std::vector<std::size_t>> m_by_vm;
  status_overrides m_overrides;
  std::optional<sys_time> m_last_saved;
  std::string m_last_saved_device;
  int m_truncate_left = 0;
  std::optional<std::uint64_t> m_truncate_keep;
  int m_reject_left = 0;
  std::string m_reject_text;
  std::size_t m_receipts_posted = 0;
};

// Opaque cursors: the position after the last item of a page, bound to its kind.
std::string make_cursor(media_kind kind, sys_time captured, const std::string& id);
struct cursor_position {
  media_kind kind;
  sys_time captured;
  std::string id;
};
std::optional<cursor_position> read_cursor(const std::string& text);
}  // namespace vt::demo::media
