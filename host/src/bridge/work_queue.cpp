#include "bridge/work_queue.hpp"

namespace varnel {

WorkQueue::WorkQueue(platform::Threads& threads, platform::EventLoop& loop)
    : m_threads(threads), m_loop(loop) {}

WorkQueue::~WorkQueue() { close(); }

void WorkQueue::run(Job job) {
  {
    std::lock_guard lock(m_shared->mutex);
    if (m_shared->closed) return;
    m_shared->jobs.push_back(std::move(job));
    // A worker already draining takes this job in turn.
    if (m_shared->draining) return;
    m_shared->draining = true;
  }
  m_threads.spawn([shared = m_shared, &loop = m_loop] { drain(shared, loop); });
}

void WorkQueue::drain(const std::shared_ptr<Shared>& shared, platform::EventLoop& loop) {
  std::unique_lock lock(shared->mutex);
  shared->worker = std::this_thread::get_id();
  while (!shared->jobs.empty() && !shared->closed) {
    Job job = std::move(shared->jobs.front());
    shared->jobs.pop_front();
    lock.unlock();
    Answer answer;
    try {
      answer = job();
    } catch (...) {}
    // The job goes back with its answer: what it holds (a reply into the web view, the
    // host's state) is released on the loop, never here.
    loop.post([job = std::move(job), answer = std::move(answer)] {
      if (answer) answer();
    });
    lock.lock();
  }
  shared->draining = false;
  shared->worker = {};
  shared->idle.notify_all();
}

void WorkQueue::close() {
  std::deque<Job> dropped;
  {
    std::unique_lock lock(m_shared->mutex);
    m_shared->closed = true;
    dropped.swap(m_shared->jobs);
    // The worker itself may end up releasing the queue's owner; it must not wait for itself.
    if (m_shared->worker != std::this_thread::get_id())
      m_shared->idle.wait(lock, [&] { return !m_shared->draining || m_shared->worker == std::thread::id{}; });
  }
}

}  // namespace varnel
