/*
 * Runs work on a pthread with a chosen stack size and waits for its result, or starts work on a
 * detached std::thread. The StackJob lives on the caller's stack and is shared with the new
 * thread; the join keeps it alive until the thread is done with it.
 */
#include "gtk_platform.hpp"

#include <pthread.h>

#include <cstring>
#include <thread>

namespace varnel::gtk {

namespace {
struct StackJob {
  std::function<Result<void>()> work;
  Result<void> result;
};
}  // namespace

Result<void> PthreadThreads::run_with_stack_impl(std::size_t stack_bytes,
                                                 std::function<Result<void>()> work) {
  pthread_attr_t attr;
  if (int rc = pthread_attr_init(&attr); rc != 0) return std::unexpected(Error{std::strerror(rc)});
  // A size below the system minimum is refused here with the library's error text, before any
  // thread starts.
  if (int rc = pthread_attr_setstacksize(&attr, stack_bytes); rc != 0) {
    pthread_attr_destroy(&attr);
    return std::unexpected(Error{std::strerror(rc)});
  }
  StackJob job{std::move(work), {}};
  pthread_t thread;
  int rc = pthread_create(
      &thread, &attr,
      [](void* data) -> void* {
        auto* j = static_cast<StackJob*>(data);
        j->result = j->work();
        return nullptr;
      },
      &job);
  pthread_attr_destroy(&attr);
  if (rc != 0) return std::unexpected(Error{std::strerror(rc)});
  // The result is read only after a successful join, when the worker has finished writing it.
  if (int jrc = pthread_join(thread, nullptr); jrc != 0) return std::unexpected(Error{std::strerror(jrc)});
  return job.result;
}

void PthreadThreads::spawn_impl(std::function<void()> work) { std::thread(std::move(work)).detach(); }

}  // namespace varnel::gtk
