/*
 * Holds every media item in one vector sorted by capture time, id and kind, with three maps of
 * positions into it that index_locked() rebuilds after each change to the vector. Pending lists
 * are paged with opaque cursors that encode the kind, capture time and id of the last item sent;
 * pending() resumes strictly after that position with a binary search. Receipts mark items saved,
 * clear() and forget() remove items, and status() totals what is still pending against the pretend
 * disk. Test control sets overrides and counted faults that replace() wipes. One mutex guards all
 * of it.
 */
#include "media/media_store.hpp"

#include <algorithm>
#include <charconv>

namespace vt::demo::media {
namespace {
// Orders by capture time, then id; the sort, the cursor search and the pending page all share this
// order.
bool before(const media_item& a, sys_time captured, const std::string& id) {
  return a.captured < captured || (a.captured == captured && a.id < id);
}

constexpr char hex_digits[] = "0123456789abcdef";
}  // namespace

std::string make_cursor(media_kind kind, sys_time captured, const std::string& id) {
  // The plain text is "R" or "S", the tick count, and the id, separated by colons; the id may
  // itself contain colons because reading splits only at the first two.
  auto plain = std::string{kind == media_kind::recording ? "R" : "S"} + ":" +
               std::to_string(captured.time_since_epoch().count()) + ":" + id;
  // Each byte becomes two lowercase hex digits after the "c1" prefix, so a five-byte plain text
  // gives a 12-character cursor.
  std::string out = "c1";
  for (unsigned char c : plain) {
    out.push_back(hex_digits[c >> 4]);
    out.push_back(hex_digits[c & 15]);
  }
  return out;
}

std::optional<cursor_position> read_cursor(const std::string& text) {
  // The 400-character cap bounds the decoding work; an odd length cannot hold whole hex pairs. A
  // bare "c1" passes here but decodes to an empty text and fails the colon check below.
  if (text.size() < 2 || text.size() > 400 || text.compare(0, 2, "c1") != 0 || text.size() % 2)
    return std::nullopt;
  std::string plain;
  for (std::size_t i = 2; i < text.size(); i += 2) {
    auto hi = std::string_view{hex_digits}.find(text[i]);
    auto lo = std::string_view{hex_digits}.find(text[i + 1]);
    if (hi == std::string_view::npos || lo == std::string_view::npos) return std::nullopt;
    plain.push_back(static_cast<char>(hi * 16 + lo));
  }
  auto first = plain.find(':');
  auto second = first == std::string::npos ? first : plain.find(':', first + 1);
  // The kind letter must be exactly one character (first colon at index 1), and at least one id
  // character must follow the second colon.
  if (first != 1 || second == std::string::npos || second + 1 >= plain.size()) return std::nullopt;
  cursor_position pos;
  if (plain[0] == 'R')
    pos.kind = media_kind::recording;
  else if (plain[0] == 'S')
    pos.kind = media_kind::screenshot;
  else
    return std::nullopt;
  sys_time::rep ticks = 0;
  auto [end, ec] = std::from_chars(plain.data() + 2, plain.data() + second, ticks);
  // Every character between the colons must be part of the number, so "S:12x:id" is refused.
  if (ec != std::errc{} || end != plain.data() + second) return std::nullopt;
  pos.captured = sys_time{sys_time::duration{ticks}};
  pos.id = plain.substr(second + 1);
  return pos;
}

// Every method that changes m_items must call this under the lock, because the maps hold
// positions, which go stale when items move or are erased.
void media_store::index_locked() {
  // Capture time, then id, then kind: a total order, so a plain sort is as stable as needed.
  std::sort(m_items.begin(), m_items.end(), [](const media_item& a, const media_item& b) {
    if (before(a, b.captured, b.id)) return true;
    return !before(b, a.captured, a.id) && a.kind < b.kind;
  });
  m_by_key.clear();
  m_by_id.clear();
  m_by_vm.clear();
  for (std::size_t i = 0; i < m_items.size(); ++i) {
    m_by_key[{m_items[i].kind, m_items[i].key}] = i;
    m_by_id[{m_items[i].kind, m_items[i].id}] = i;
    // Positions are pushed while walking the sorted vector, so each machine's list is in capture
    // order, which newest() relies on for its binary search.
    m_by_vm[{m_items[i].kind, m_items[i].vm_id}].push_back(i);
  }
}

void media_store::replace(std::vector<media_item> items, std::optional<sys_time> last_saved,
                          std::string last_saved_device) {
  std::lock_guard lock{m_mutex};
  m_items = std::move(items);
  index_locked();
  m_overrides = {};
  m_last_saved = last_saved;
  m_last_saved_device = std::move(last_saved_device);
  m_truncate_left = 0;
  m_truncate_keep.reset();
  m_reject_left = 0;
  m_reject_text.clear();
  m_receipts_posted = 0;
}

std::expected<void, std::string> media_store::add(std::vector<media_item> items) {
  std::lock_guard lock{m_mutex};
  // Counts per batch: a post-increment that was already nonzero means the same key or id appears
  // twice in the incoming items.
  std::map<std::pair<media_kind, std::string>, int> keys, ids;
  for (const auto& it : items) {
    if (m_by_key.contains({it.kind, it.key}) || keys[{it.kind, it.key}]++)
      return std::unexpected("A " + std::string{kind_lower(it.kind)} + " with the key \"" + it.key +
                             "\" is already held.");
    if (m_by_id.contains({it.kind, it.id}) || ids[{it.kind, it.id}]++)
      return std::unexpected("An item with the id \"" + it.id + "\" is already held.");
  }
  // Every item is checked before any is added, so a failing batch leaves the store unchanged.
  for (auto& it : items) m_items.push_back(std::move(it));
  index_locked();
  return {};
}

std::expected<pending_page, std::string>
media_store::pending(media_kind kind, std::size_t limit, const std::optional<std::string>& cursor) const {
  std::optional<cursor_position> pos;
  // An empty cursor text counts as no cursor and starts from the beginning. Decoding happens
  // before the lock is taken.
  if (cursor && !cursor->empty()) {
    pos = read_cursor(*cursor);
    if (!pos || pos->kind != kind)
      return std::unexpected(std::string{"The cursor is not valid for this list; start again without one."});
  }
  std::lock_guard lock{m_mutex};
  auto it = m_items.begin();
  if (pos)
    // Strictly after the last item sent: items saved meanwhile drop out, none is sent twice.
    it = std::partition_point(m_items.begin(), m_items.end(), [&](const media_item& m) {
      // The cursor's own item counts as "before", so the partition point is the first item
      // strictly after it even if that item has since been removed or saved.
      return before(m, pos->captured, pos->id) || (m.captured == pos->captured && m.id == pos->id);
    });
  pending_page page;
  for (; it != m_items.end(); ++it) {
    if (it->kind != kind || !it->pending()) continue;
    // A cursor is only made when another pending item of the kind exists beyond a full page; with
    // limit 2 and three pending items the first page has two and a cursor, the second has one and
    // an empty cursor.
    if (page.items.size() == limit) {
      const auto& last = page.items.back();
      page.next_cursor = make_cursor(kind, last.captured, last.id);
      break;
    }
    page.items.push_back(*it);
  }
  return page;
}

std::optional<media_item> media_store::find(media_kind kind, const std::string& id) const {
  std::lock_guard lock{m_mutex};
  auto f = m_by_id.find({kind, id});
  if (f == m_by_id.end()) return std::nullopt;
  // Returns a copy, so the caller's item does not change if the store changes afterwards.
  return m_items[f->second];
}

browse_page media_store::newest(media_kind kind, const std::string& vm_id, std::size_t offset,
                                std::size_t limit, const capture_range& range) const {
  std::lock_guard lock{m_mutex};
  browse_page page;
  auto f = m_by_vm.find({kind, vm_id});
  if (f == m_by_vm.end()) return page;
  const auto& at = f->second;
  auto captured_before = [&](std::size_t i, sys_time t) { return m_items[i].captured < t; };
  // Both ends use lower_bound on capture time, giving the half-open range [from, to).
  auto lo = range.from ? std::lower_bound(at.begin(), at.end(), *range.from, captured_before) : at.begin();
  auto hi = range.to ? std::lower_bound(lo, at.end(), *range.to, captured_before) : at.end();
  page.total = hi > lo ? static_cast<std::size_t>(hi - lo) : 0;
  if (offset >= page.total) return page;
  auto count = std::min(limit, page.total - offset);
  page.items.reserve(count);
  // Walks backwards from the end of the range for newest first: with total 5, offset 1 and limit 2
  // it returns the items at hi-2 and hi-3.
  for (std::size_t n = 0; n < count; ++n) page.items.push_back(m_items[*(hi - 1 - offset - n)]);
  return page;
}

std::vector<sys_time> media_store::capture_times(media_kind kind, const std::string& vm_id) const {
  std::lock_guard lock{m_mutex};
  std::vector<sys_time> out;
  if (auto f = m_by_vm.find({kind, vm_id}); f != m_by_vm.end()) {
    out.reserve(f->second.size());
    for (auto i : f->second) out.push_back(m_items[i].captured);
  }
  return out;
}

receipt_result media_store::receive(const std::string& device, const std::vector<receipt_entry>& entries,
                                    sys_time now) {
  std::lock_guard lock{m_mutex};
  ++m_receipts_posted;
  receipt_result out;
  // While rejections are armed, every entry of the call is refused with the set text and nothing
  // is marked, yet the call still counts in m_receipts_posted.
  if (m_reject_left > 0) {
    --m_reject_left;
    out.rejected.assign(entries.size(), m_reject_text);
    return out;
  }
  for (const auto& e : entries) {
    auto f = m_by_key.find({e.kind, e.key});
    if (f == m_by_key.end()) {
      out.rejected.push_back("No " + std::string{kind_lower(e.kind)} + " with the key \"" + e.key +
                             "\" is held by the server.");
      continue;
    }
    auto& item = m_items[f->second];
    // A receipt is accepted only when its size matches the held item exactly.
    if (e.size_bytes != item.size_bytes()) {
      out.rejected.push_back("The saved copy of \"" + e.key + "\" has " + std::to_string(e.size_bytes) +
                             " bytes; the server holds " + std::to_string(item.size_bytes()) + ".");
      continue;
    }
    // A receipt sent again (after a failed batch) is accepted again: the file is saved.
    if (!item.saved_utc) item.saved_utc = now;
    item.saved_device = device;
    item.receipted = true;
    ++out.accepted;
  }
  // The last-save time and device change only when at least one entry was accepted.
  if (out.accepted > 0) {
    m_last_saved = now;
    m_last_saved_device = device;
  }
  return out;
}

clear_result media_store::clear(const std::string& vm_id, sys_time as_of, bool recordings, bool screenshots) {
  std::lock_guard lock{m_mutex};
  clear_result r;
  std::vector<media_item> kept;
  kept.reserve(m_items.size());
  for (auto& it : m_items) {
    bool allowed = it.kind == media_kind::recording ? recordings : screenshots;
    // Items of other machines, captured after `as_of`, or of a kind not asked for stay untouched;
    // a capture exactly at `as_of` is in scope.
    if (it.vm_id != vm_id || it.captured > as_of || !allowed) {
      kept.push_back(std::move(it));
      continue;
    }
    bool rec = it.kind == media_kind::recording;
    // In-scope items not yet saved are kept and only counted.
    if (it.pending()) {
      ++(rec ? r.recordings_not_saved : r.screenshot_files_not_saved);
      kept.push_back(std::move(it));
      continue;
    }
    // Saved in-scope items are dropped by not being moved into `kept`; only their counts and bytes
    // are recorded.
    ++(rec ? r.recordings_cleared : r.screenshots_cleared);
    (rec ? r.recording_bytes : r.screenshot_bytes) += it.size_bytes();
  }
  m_items = std::move(kept);
  index_locked();
  return r;
}

std::size_t media_store::forget(const std::string& vm_id) {
  std::lock_guard lock{m_mutex};
  auto gone = std::erase_if(m_items, [&](const media_item& it) { return it.vm_id == vm_id; });
  index_locked();
  return gone;
}

std::vector<media_item> media_store::remove_where(const std::function<bool(const media_item&)>& pick) {
  std::lock_guard lock{m_mutex};
  std::vector<media_item> removed, kept;
  kept.reserve(m_items.size());
  for (auto& it : m_items) (pick(it) ? removed : kept).push_back(std::move(it));
  m_items = std::move(kept);
  index_locked();
  return removed;
}

archive_status media_store::status() const {
  std::lock_guard lock{m_mutex};
  archive_status s;
  std::uint64_t held = 0;
  for (const auto& it : m_items) {
    // The held total includes saved items too, since all of them take space on the pretend disk.
    held += it.size_bytes();
    if (!it.pending()) continue;
    if (it.kind == media_kind::recording) {
      ++s.pending_recordings;
      s.pending_recording_bytes += it.size_bytes();
    } else {
      ++s.pending_screenshot_files;
      s.pending_screenshot_bytes += it.size_bytes();
    }
    if (!s.oldest_pending || it.captured < *s.oldest_pending) s.oldest_pending = it.captured;
  }
  if (m_overrides.oldest_pending) s.oldest_pending = *m_overrides.oldest_pending;
  // Free space is total less other data less held media, floored at zero, unless overridden.
  s.server_total_bytes = m_overrides.server_total_bytes.value_or(disk_total_bytes);
  auto used = disk_other_bytes + held;
  s.server_free_bytes =
      m_overrides.server_free_bytes.value_or(used >= s.server_total_bytes ? 0 : s.server_total_bytes - used);
  // Intake pauses below a twentieth of the total: with a total of 1000 bytes, 40 free pauses it
  // and 50 does not. A total of zero never pauses.
  s.intake_paused = m_overrides.intake_paused.value_or(s.server_total_bytes > 0 &&
                                                       s.server_free_bytes < s.server_total_bytes / 20);
  s.last_saved = m_last_saved;
  s.last_saved_device = m_last_saved_device;
  return s;
}

void media_store::set_overrides(status_overrides o) {
  std::lock_guard lock{m_mutex};
  m_overrides = o;
}

void media_store::set_last_saved(std::optional<sys_time> when, std::string device) {
  std::lock_guard lock{m_mutex};
  m_last_saved = when;
  m_last_saved_device = std::move(device);
}

void media_store::truncate_downloads(int count, std::optional<std::uint64_t> keep) {
  std::lock_guard lock{m_mutex};
  m_truncate_left = count;
  m_truncate_keep = keep;
}

// The outer optional is empty when no truncations are left; otherwise one is used up and the inner
// value is the byte count to keep, empty when none was given.
std::optional<std::optional<std::uint64_t>> media_store::take_truncation() {
  std::lock_guard lock{m_mutex};
  if (m_truncate_left <= 0) return std::nullopt;
  --m_truncate_left;
  return m_truncate_keep;
}

void media_store::reject_receipts(int count, std::string text) {
  std::lock_guard lock{m_mutex};
  m_reject_left = count;
  m_reject_text = std::move(text);
}

std::vector<media_item> media_store::items() const {
  std::lock_guard lock{m_mutex};
  return m_items;
}

std::size_t media_store::receipts_posted() const {
  std::lock_guard lock{m_mutex};
  return m_receipts_posted;
}
}  // namespace vt::demo::media
