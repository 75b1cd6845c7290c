/*
 * Holds one retention policy and one last cleanup run per media kind, plus the sweep interval in
 * minutes, all behind a single mutex so the sweeper thread and request handlers can use the book
 * together. Every getter and setter locks on its own, and reset puts back default_policy and
 * default_sweep_minutes and clears both runs.
 */
#include "media/retention_book.hpp"

namespace vt::demo::media {

retention_policy default_policy(media_kind kind) {
  // Recordings default to off with 720 hours; every other kind gets the screenshot default of on
  // with 2160 hours. Both are flagged default and have no update time.
  if (kind == media_kind::recording) return {false, 720, true, std::nullopt};
  return {true, 2160, true, std::nullopt};
}

retention_policy retention_book::policy(media_kind kind) const {
  std::lock_guard lock{m_mutex};
  return kind == media_kind::recording ? m_recordings : m_screenshots;
}

// A saved policy is no longer flagged default and takes `now` as its update time.
void retention_book::save(media_kind kind, bool enabled, int hours, sys_time now) {
  std::lock_guard lock{m_mutex};
  (kind == media_kind::recording ? m_recordings : m_screenshots) = {enabled, hours, false, now};
}

std::optional<cleanup_run> retention_book::last_run(media_kind kind) const {
  std::lock_guard lock{m_mutex};
  return kind == media_kind::recording ? m_last_recordings : m_last_screenshots;
}

void retention_book::record_run(media_kind kind, cleanup_run run) {
  std::lock_guard lock{m_mutex};
  (kind == media_kind::recording ? m_last_recordings : m_last_screenshots) = run;
}

int retention_book::sweep_minutes() const {
  std::lock_guard lock{m_mutex};
  return m_sweep_minutes;
}

void retention_book::set_sweep_minutes(int minutes) {
  std::lock_guard lock{m_mutex};
  m_sweep_minutes = minutes;
}

void retention_book::reset() {
  std::lock_guard lock{m_mutex};
  m_recordings = default_policy(media_kind::recording);
  m_screenshots = default_policy(media_kind::screenshot);
  m_last_recordings.reset();
  m_last_screenshots.reset();
  m_sweep_minutes = default_sweep_minutes;
}
}  // namespace vt::demo::media
