/*
 * Keeps a mutex-guarded queue of byte sizes for stored files awaiting removal. Each public call
 * takes the lock; enqueue and drain both run drain_locked, which empties the queue unless failing
 * is set, in which case every queued entry counts as failed and stays for the next try.
 */
#include "media/storage_deletions.hpp"

#include <numeric>

namespace vt::demo::media {

void storage_deletions::drain_locked() {
  if (m_failing) {
    m_failed = m_queued.size();
    return;
  }
  m_queued.clear();
  m_failed = 0;
}

void storage_deletions::enqueue(const std::vector<std::uint64_t>& sizes) {
  std::lock_guard lock{m_mutex};
  m_queued.insert(m_queued.end(), sizes.begin(), sizes.end());
  drain_locked();
}

void storage_deletions::drain() {
  std::lock_guard lock{m_mutex};
  drain_locked();
}

void storage_deletions::set_failing(bool failing) {
  std::lock_guard lock{m_mutex};
  m_failing = failing;
}

storage_figures storage_deletions::figures() const {
  std::lock_guard lock{m_mutex};
  return {m_queued.size(), std::accumulate(m_queued.begin(), m_queued.end(), std::uint64_t{0}), m_failed};
}

void storage_deletions::reset() {
  std::lock_guard lock{m_mutex};
  m_queued.clear();
  m_failed = 0;
  m_failing = false;
}
}  // namespace vt::demo::media
