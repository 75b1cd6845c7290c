/*
 * Carries out retention over the media store: counting what a policy or scope would reach,
 * deleting it now or through background jobs, and a timed cleanup on its own thread. Every removal
 * goes through remove_picked, which deletes items from the store and hands their sizes to the
 * storage-deletion queue. The sweeper waits for the book's interval and runs sweep outside its
 * lock. A generation counter raised by wake_sweeper restarts the wait, so a new interval or a
 * reset takes effect at once. Large bulk deletions give their ids to deletion_jobs, whose batches
 * return to remove_picked.
 */
#include "media/retention_service.hpp"

#include <set>

namespace vt::demo::media {

retention_service::retention_service(std::shared_ptr<media_service> media) : m_media(std::move(media)) {
  m_sweeper = std::jthread([this](std::stop_token stop) {
    std::unique_lock lock{m_sweep_mutex};
    while (!stop.stop_requested()) {
      // The generation is read before the wait, so the predicate can notice a wake_sweeper call
      // made during it and start a new wait with a freshly read interval.
      auto generation = m_sweep_generation;
      auto interval = std::chrono::minutes{m_book.sweep_minutes()};
      // A new interval starts the wait again; only a full wait runs a cleanup.
      if (m_sweep_wake.wait_for(lock, stop, interval, [&] { return m_sweep_generation != generation; }))
        continue;
      // The stoppable wait_for returns false both on timeout and on a stop request; this check
      // tells the two apart.
      if (stop.stop_requested()) return;
      // The lock is released during sweep so that wake_sweeper, which takes the same mutex, does
      // not block for a whole cleanup.
      lock.unlock();
      sweep(std::chrono::system_clock::now());
      lock.lock();
    }
  });
}

// Stops and joins the sweeper first, so no cleanup is running while the jobs are reset and the
// members are destroyed.
retention_service::~retention_service() {
  m_sweeper.request_stop();
  if (m_sweeper.joinable()) m_sweeper.join();
  m_jobs.reset();
}

media_tally retention_service::stored(media_kind kind) {
  media_tally t;
  for (const auto& it : m_media->store().items())
    if (it.kind == kind) {
      ++t.count;
      t.bytes += it.size_bytes();
    }
  return t;
}

media_tally retention_service::eligible(media_kind kind, int hours, sys_time now) {
  // For example, hours 24 at 12:00 sets the cut-off at 12:00 the day before. Only items captured
  // strictly earlier that are not pending are counted, the same test sweep uses.
  const auto cutoff = now - std::chrono::hours{hours};
  media_tally t;
  for (const auto& it : m_media->store().items())
    if (it.kind == kind && !it.pending() && it.captured < cutoff) {
      ++t.count;
      t.bytes += it.size_bytes();
    }
  return t;
}

media_tally retention_service::covered(media_kind kind, const deletion_scope& scope, sys_time as_of) {
  media_tally t;
  for (const auto& it : m_media->store().items())
    if (scope.covers(it, kind, as_of)) {
      ++t.count;
      t.bytes += it.size_bytes();
    }
  return t;
}

media_tally retention_service::remove_picked(const std::function<bool(const media_item&)>& pick) {
  auto removed = m_media->store().remove_where(pick);
  // The count is the number of items removed from the store. Each size is summed and also kept for
  // m_storage, which deletes the stored files later rather than here.
  media_tally t{removed.size(), 0};
  std::vector<std::uint64_t> sizes;
  sizes.reserve(removed.size());
  for (const auto& it : removed) {
    t.bytes += it.size_bytes();
    sizes.push_back(it.size_bytes());
  }
  m_storage.enqueue(sizes);
  return t;
}

media_tally retention_service::remove(media_kind kind, const deletion_scope& scope, sys_time as_of) {
  return remove_picked([&](const media_item& it) { return scope.covers(it, kind, as_of); });
}

std::string retention_service::queue(media_kind kind, const deletion_scope& scope, sys_time as_of) {
  std::vector<std::string> ids;
  for (const auto& it : m_media->store().items())
    if (scope.covers(it, kind, as_of)) ids.push_back(it.id);
  // Each batch removes by id within the kind. Ids already gone since queueing just don't match, so
  // a batch reports only the bytes it actually freed.
  return m_jobs.start(scope.label, std::move(ids), [this, kind](const std::vector<std::string>& batch) {
    const std::set<std::string> wanted(batch.begin(), batch.end());
    return remove_picked([&](const media_item& it) { return it.kind == kind && wanted.contains(it.id); })
        .bytes;
  });
}

cleanup_result retention_service::sweep(sys_time now) {
  // Removals that failed before are tried again with every cleanup.
  m_storage.drain();
  cleanup_result result;
  for (auto kind : {media_kind::recording, media_kind::screenshot}) {
    auto policy = m_book.policy(kind);
    // A kind whose policy is off is skipped. It records no run, its last run stays as it was, and
    // its field in the result stays empty.
    if (!policy.enabled) continue;
    const auto cutoff = now - std::chrono::hours{policy.hours};
    auto gone = remove_picked(
        [&](const media_item& it) { return it.kind == kind && !it.pending() && it.captured < cutoff; });
    // A run is recorded even when nothing was removed, with zero count and bytes.
    cleanup_run run{now, gone.count, gone.bytes};
    m_book.record_run(kind, run);
    (kind == media_kind::recording ? result.recordings : result.screenshots) = run;
  }
  return result;
}

void retention_service::wake_sweeper() {
  {
    std::lock_guard lock{m_sweep_mutex};
    // The generation changes under the sweep mutex, so the waiting predicate sees it consistently.
    // The notify comes after the lock is released.
    ++m_sweep_generation;
  }
  m_sweep_wake.notify_all();
}

void retention_service::set_sweep_minutes(int minutes) {
  m_book.set_sweep_minutes(minutes);
  wake_sweeper();
}

// Clears jobs, policies, runs and the storage queue, then wakes the sweeper so it starts a new
// wait with the default interval.
void retention_service::reset() {
  m_jobs.reset();
  m_book.reset();
  m_storage.reset();
  wake_sweeper();
}

std::shared_ptr<retention_service> start_retention(std::shared_ptr<media_service> media) {
  auto& state = media->shared();
  auto service = std::make_shared<retention_service>(std::move(media));
  // The hook holds a weak_ptr, so the shared state's hook list does not keep the service alive.
  // Once the service is gone, the hook does nothing.
  state.reset_hooks.push_back([weak = std::weak_ptr<retention_service>(service)] {
    if (auto s = weak.lock()) s->reset();
  });
  return service;
}
}  // namespace vt::demo::media
