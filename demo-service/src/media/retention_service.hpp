#pragma once
// Retention and bulk deletion over the media store: the policies and their
// cleanup on a timer, counting and deleting what a scope covers, background
// deletion jobs, and the queue of stored files still to be removed.
// Its calls are retention_routes.cpp; its test control retention_test_control.cpp.
#include "media/deletion_jobs.hpp"
#include "media/deletion_scope.hpp"
#include "media/media_service.hpp"
#include "media/retention_book.hpp"
#include "media/storage_deletions.hpp"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace vt::demo::media {

struct media_tally {
  std::size_t count = 0;
  std::uint64_t bytes = 0;
};

// Above this many items a bulk deletion runs as a background job.
inline constexpr std::size_t immediate_deletion_limit = 200;

struct cleanup_result {
  std::optional<cleanup_run> recordings, screenshots;  // none for a kind whose policy is off
};

class retention_service {
public:
  explicit retention_service(std::shared_ptr<media_service> media);
  ~retention_service();

  media_service& media() { return *m_media; }
  service_state& shared() { return m_media->shared(); }
  retention_book& book() { return m_book; }
  storage_deletions& storage() { return m_storage; }
  deletion_jobs& jobs() { return m_jobs; }

  // What the store holds of a kind.
  media_tally stored(media_kind kind);
  // Saved items of a kind older than `hours`: what a cleanup under that period removes.
  media_tally eligible(media_kind kind, int hours, sys_time now);
  media_tally covered(media_kind kind, const deletion_scope& scope, sys_time as_of);
  // Deletes what the scope covers now; the stored files go through the queue.
  media_tally remove(media_kind kind, const deletion_scope& scope, sys_time as_of);
  // Starts a background job over what the scope covers now and answers its id.
  std::string queue(media_kind kind, const deletion_scope& scope, sys_time as_of);

  // One cleanup of every kind whose policy is on; unsaved items stay.
  cleanup_result sweep(sys_time now);
  void set_sweep_minutes(int minutes);
  // Back to the defaults: policies, runs, queue, jobs and their pace.
  void reset();

private:
  media_tally remove_picked(const std::function<bool(const media_item&)>& pick);
  void wake_sweeper();

  std::shared_ptr<media_service> m_media;
  retention_book m_book;
  storage_deletions m_storage;
  std::mutex m_sweep_mutex;
  std::condition_variable_any m_sweep_wake;
  std::uint64_t m_sweep_generation = 0;
  deletion_jobs m_jobs;
  std::jthread m_sweeper;  // last: stopped first
};

// The family: the overview, policies, previews, bulk deletions and jobs.
route_family retention_routes(const std::shared_ptr<retention_service>& retention);
route_table retention_test_control(const std::shared_ptr<retention_service>& retention);

// Makes the service over the media archive, starts its cleanup timer and hooks it to resets.
std::shared_ptr<retention_service> start_retention(std::shared_ptr<media_service> media);
}  // namespace vt::demo::media
