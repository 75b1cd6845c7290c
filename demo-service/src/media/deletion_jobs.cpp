/*
 * Runs each bulk deletion on its own jthread, which removes ids in batches through the caller's
 * remover and publishes progress into a shared snapshot read by find and wait. The job map and the
 * test settings (pace and planned failure) sit under one mutex. Each job's progress has its own
 * mutex and condition variable, shared by pointer, so readers never hold the map lock while
 * waiting. start copies the current pace and takes the planned failure, so set_pace or fail_next
 * affect only jobs started after them. Erasing an entry destroys its jthread, which requests a
 * stop and joins.
 */
#include "media/deletion_jobs.hpp"

#include "state/random_ids.hpp"

#include <algorithm>

namespace vt::demo::media {

deletion_jobs::~deletion_jobs() { reset(); }

void deletion_jobs::run(std::stop_token stop, progress& p, std::vector<std::string> ids, batch_remover remove,
                        job_pace pace, std::optional<job_failure> failure) {
  // Changes the snapshot under its lock, then wakes waiters after releasing it.
  auto update = [&p](auto change) {
    {
      std::lock_guard lock{p.mutex};
      change(p.state);
    }
    p.changed.notify_all();
  };
  update([](job_snapshot& s) { s.status = "Running"; });
  // A failure planned beyond the last item never happens.
  if (failure && failure->after_items >= ids.size()) failure.reset();
  std::size_t done = 0;
  while (done < ids.size()) {
    if (stop.stop_requested()) return;
    // A batch size of 0 is treated as 1.
    auto n = std::min(std::max<std::size_t>(pace.batch_size, 1), ids.size() - done);
    bool fails_here = failure && done + n >= failure->after_items;
    // The failing batch is cut short at after_items. With 1200 ids, batches of 500 and a failure
    // after 700, the second batch removes 200, processed becomes 700 and the job ends Failed. With
    // after_items 0, nothing is removed.
    if (fails_here) n = failure->after_items - done;
    std::vector<std::string> batch(ids.begin() + static_cast<std::ptrdiff_t>(done),
                                   ids.begin() + static_cast<std::ptrdiff_t>(done + n));
    auto freed = n > 0 ? remove(batch) : 0;
    done += n;
    update([&](job_snapshot& s) {
      s.processed = done;
      s.bytes_freed += freed;
      if (fails_here) {
        s.status = "Failed";
        s.error = failure->error;
      }
    });
    if (fails_here) return;
    if (done < ids.size() && pace.pause.count() > 0) {
      std::unique_lock lock{p.mutex};
      // The pause ends early on a stop request. Its predicate is always false, so progress
      // notifications on the same variable do not cut it short.
      p.changed.wait_for(lock, stop, pace.pause, [] { return false; });
    }
  }
  update([](job_snapshot& s) { s.status = "Completed"; });
}

std::string deletion_jobs::start(std::string scope_label, std::vector<std::string> ids,
                                 batch_remover remove) {
  auto shared = std::make_shared<progress>();
  shared->state.scope_label = std::move(scope_label);
  shared->state.total = ids.size();
  auto id = random_uuid();
  std::lock_guard lock{m_mutex};
  // Taken out under the lock, so only one job receives the planned failure.
  auto failure = std::exchange(m_fail_next, std::nullopt);
  auto& e = m_jobs[id];
  e.shared = shared;
  e.worker = std::jthread([shared, ids = std::move(ids), remove = std::move(remove), pace = m_pace,
                           failure](std::stop_token stop) mutable {
    run(stop, *shared, std::move(ids), std::move(remove), pace, std::move(failure));
  });
  return id;
}

std::optional<job_snapshot> deletion_jobs::find(const std::string& id) const {
  std::shared_ptr<progress> p;
  {
    std::lock_guard lock{m_mutex};
    auto f = m_jobs.find(id);
    if (f == m_jobs.end()) return std::nullopt;
    // The shared_ptr keeps the progress alive even if reset erases the entry meanwhile.
    p = f->second.shared;
  }
  std::lock_guard lock{p->mutex};
  return p->state;
}

std::optional<job_snapshot> deletion_jobs::wait(const std::string& id,
                                                std::chrono::milliseconds at_most) const {
  std::shared_ptr<progress> p;
  {
    std::lock_guard lock{m_mutex};
    auto f = m_jobs.find(id);
    if (f == m_jobs.end()) return std::nullopt;
    p = f->second.shared;
  }
  std::unique_lock lock{p->mutex};
  // Returns as soon as the job ends, or on timeout with whatever state it has reached.
  p->changed.wait_for(lock, at_most, [&] { return p->state.ended(); });
  return p->state;
}

void deletion_jobs::set_pace(job_pace pace) {
  std::lock_guard lock{m_mutex};
  m_pace = pace;
}

void deletion_jobs::fail_next(job_failure failure) {
  std::lock_guard lock{m_mutex};
  m_fail_next = std::move(failure);
}

void deletion_jobs::reset() {
  std::map<std::string, entry> gone;
  {
    std::lock_guard lock{m_mutex};
    gone.swap(m_jobs);
    m_pace = {};
    m_fail_next.reset();
  }
  // Joined outside the lock, so calls about other jobs do not wait for a batch to end.
  gone.clear();
}
}  // namespace vt::demo::media
