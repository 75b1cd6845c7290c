#pragma once
// The commands' disk work, kept off the window's thread: jobs run one at a time in the
// order they arrive, on a worker the platform starts, and each job's answer is handed
// back to the main loop. One queue keeps writes to one file in the page's order.
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/platform.hpp"

namespace varnel {

class WorkQueue {
public:
  // What runs on the loop once the job is done.
  using Answer = std::function<void()>;
  // Runs on the worker; returns the answer.
  using Job = std::function<Answer()>;

  WorkQueue(platform::Threads& threads, platform::EventLoop& loop);
  ~WorkQueue();
  WorkQueue(const WorkQueue&) = delete;
  WorkQueue& operator=(const WorkQueue&) = delete;

  // Queues `job` behind every job queued before it. A job that throws answers nothing;
  // callers catch inside their job.
  void run(Job job);

  // Drops the jobs not yet started and waits for the one in hand, so that a file being
  // written when the host ends is finished. Later jobs are dropped.
  void close();

private:
  struct Shared {
    std::mutex mutex;
    std::condition_variable idle;
    std::deque<Job> jobs;
    bool draining = false;
    bool closed = false;
    std::thread::id worker;
  };
  static void drain(const std::shared_ptr<Shared>& shared, platform::EventLoop& loop);

  platform::Threads& m_threads;
  platform::EventLoop& m_loop;
  std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
};

}  // namespace varnel
