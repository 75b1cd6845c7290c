/*
 * Tests WorkQueue, which runs jobs on a Threads implementation; a job returns an Answer callable
 * that then runs on the EventLoop. With FakePlatform the tests step manually through spawned work
 * and loop tasks, using run_spawned, drain and run_pending. ThreadedPlatform instead uses a
 * detached real thread per spawn and a loop on its own thread. That lets the last two tests check
 * which thread each part ran on, that answers keep submission order, and that close blocks on a
 * job already running.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "bridge/work_queue.hpp"
#include "fakes.hpp"

namespace varnel {
namespace {

using testing::FakePlatform;

// The job's captures stay alive after the worker runs and are released only once the loop has run
// the answer.
TEST(WorkQueue, AJobsCapturesAreReleasedOnTheLoopAfterItsAnswer) {
  FakePlatform fake;
  WorkQueue work{fake.threads, fake.loop};
  auto held = std::make_shared<int>(7);
  std::weak_ptr<int> watch = held;
  bool answered = false;
  work.run([held = std::move(held), &answered]() -> WorkQueue::Answer {
    return [&answered] { answered = true; };
  });
  fake.threads.run_spawned();
  EXPECT_FALSE(answered);
  EXPECT_FALSE(watch.expired());  // still held: it goes back to the loop with the answer
  fake.loop.drain();
  EXPECT_TRUE(answered);
  EXPECT_TRUE(watch.expired());
}

// Closing before any worker runs drops both queued jobs, and the run after close is refused, so no
// job ever runs.
TEST(WorkQueue, ClosingDropsTheJobsNotYetStartedAndRefusesLaterOnes) {
  FakePlatform fake;
  WorkQueue work{fake.threads, fake.loop};
  int ran = 0;
  const auto job = [&ran]() -> WorkQueue::Answer {
    ++ran;
    // An empty Answer: the job has nothing to run on the loop.
    return {};
  };
  work.run(job);
  work.run(job);
  work.close();
  work.run(job);
  fake.run_pending();
  EXPECT_EQ(ran, 0);
}

// The first job's exception is contained, and the second job still answers.
TEST(WorkQueue, AJobThatThrowsDoesNotStopTheOnesBehindIt) {
  FakePlatform fake;
  WorkQueue work{fake.threads, fake.loop};
  std::vector<int> answers;
  work.run([]() -> WorkQueue::Answer { throw std::runtime_error("disk gone"); });
  work.run([&answers]() -> WorkQueue::Answer { return [&answers] { answers.push_back(2); }; });
  fake.run_pending();
  EXPECT_EQ(answers, std::vector<int>{2});
}

// Real threads: a worker thread per drain and a loop that runs posted tasks on its own thread.
class ThreadedPlatform : public platform::Threads, public platform::EventLoop {
public:
  // Quits the loop and joins its thread so it does not outlive the mutex, queue and flag it uses.
  ~ThreadedPlatform() override {
    quit(0);
    if (m_loop.joinable()) m_loop.join();
  }
  void start() {
    // The loop runs on its own thread with a ready step that always succeeds.
    m_loop = std::thread([this] { (void)run([] { return Result<void>{}; }); });
  }
  std::thread::id loop_thread() const { return m_loop.get_id(); }

private:
  // The stack size is ignored, and the work runs on the caller's thread.
  Result<void> run_with_stack_impl(std::size_t, std::function<Result<void>()> work) override {
    return work();
  }
  void spawn_impl(std::function<void()> work) override { std::thread(std::move(work)).detach(); }
  Result<int> run_impl(std::function<Result<void>()> ready) override {
    (void)ready();
    std::unique_lock lock(m_mutex);
    for (;;) {
      m_wake.wait(lock, [&] { return m_quit || !m_tasks.empty(); });
      // Wakes on quit or a new task, and returns 0 only when quit is set and the queue is empty,
      // so tasks posted before quit still run.
      if (m_tasks.empty()) return 0;
      auto task = std::move(m_tasks.front());
      m_tasks.pop_front();
      // The lock is released while a task runs, so the task or another thread can post without
      // deadlocking.
      lock.unlock();
      task();
      lock.lock();
    }
  }
  void quit_impl(int) override {
    std::lock_guard lock(m_mutex);
    m_quit = true;
    m_wake.notify_all();
  }
  void post_impl(std::function<void()> task) override {
    std::lock_guard lock(m_mutex);
    m_tasks.push_back(std::move(task));
    m_wake.notify_all();
  }

  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::deque<std::function<void()>> m_tasks;
  bool m_quit = false;
  std::thread m_loop;
};

// Twenty jobs must answer in submission order on the loop thread and run on a thread that is
// neither the loop's nor the test's.
TEST(WorkQueue, OnRealThreadsJobsRunOffTheLoopInOrderAndAnswerOnIt) {
  ThreadedPlatform platform;
  platform.start();
  WorkQueue work{platform, platform};
  std::mutex mutex;
  std::condition_variable all_answered;
  std::vector<int> order;
  std::vector<std::thread::id> answered_on;
  std::vector<std::thread::id> ran_on;
  constexpr int k_jobs = 20;
  for (int i = 0; i < k_jobs; ++i)
    work.run([&, i]() -> WorkQueue::Answer {
      ran_on.push_back(std::this_thread::get_id());  // one job at a time: no lock needed
      return [&, i] {
        std::lock_guard lock(mutex);
        order.push_back(i);
        answered_on.push_back(std::this_thread::get_id());
        all_answered.notify_all();
      };
    });
  std::unique_lock lock(mutex);
  // Blocks until all 20 answers have run.
  all_answered.wait(lock, [&] { return order.size() == k_jobs; });
  for (int i = 0; i < k_jobs; ++i) {
    EXPECT_EQ(order[i], i);
    EXPECT_EQ(answered_on[i], platform.loop_thread());
    EXPECT_NE(ran_on[i], platform.loop_thread());
    EXPECT_NE(ran_on[i], std::this_thread::get_id());
  }
}

// close must not return while a job is running. The yield loop makes sure the job has started
// before close is called.
TEST(WorkQueue, ClosingWaitsForTheJobInHand) {
  ThreadedPlatform platform;
  platform.start();
  WorkQueue work{platform, platform};
  std::atomic_bool started = false;
  std::atomic_bool finished = false;
  work.run([&]() -> WorkQueue::Answer {
    started = true;
    // Long enough that a close() that did not wait would return first.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    finished = true;
    return {};
  });
  while (!started) std::this_thread::yield();
  work.close();
  EXPECT_TRUE(finished);
}

}  // namespace
}  // namespace varnel
