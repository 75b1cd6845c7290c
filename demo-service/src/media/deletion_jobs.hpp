#pragma once
// Bulk deletions too large to answer at once: each runs on a thread of its own,
// in batches with a short pause between them, so its progress can be followed.
// Test control sets the pace and makes the next job fail part way.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace vt::demo::media {

struct job_snapshot {
  std::string status = "Queued";  // Queued, Running, Completed, Failed
  std::size_t processed = 0, total = 0;
  std::uint64_t bytes_freed = 0;
  std::string scope_label;
  std::optional<std::string> error;

  bool ended() const { return status == "Completed" || status == "Failed"; }
};

struct job_pace {
  std::size_t batch_size = 500;
  std::chrono::milliseconds pause{250};
};

struct job_failure {
  std::size_t after_items = 0;
  std::string error;
};

// Removes the items of one batch (some may be gone already) and answers the bytes freed.
using batch_remover = std::function<std::uint64_t(const std::vector<std::string>& ids)>;

class deletion_jobs {
public:
  deletion_jobs() = default;
  deletion_jobs(const deletion_jobs&) = delete;
  deletion_jobs& operator=(const deletion_jobs&) = delete;
  ~deletion_jobs();

  // Starts a job over these ids and answers its id.
  std::string start(std::string scope_label, std::vector<std::string> ids, batch_remover remove);
  std::optional<job_snapshot> find(const std::string& id) const;
  // Waits until the job has ended or the time is up; answers its last state.
  std::optional<job_snapshot> wait(const std::string& id, std::chrono::milliseconds at_most) const;

  void set_pace(job_pace pace);
  void fail_next(job_failure failure);
  // Stops and forgets every job; back to the default pace and no planned failure.
  void reset();

private:
  struct progress {
    mutable std::mutex mutex;
    mutable std::condition_variable_any changed;
    job_snapshot state;
  };
  struct entry {
    std::shared_ptr<progress> shared;
    std::jthread worker;
  };
  static void run(std::stop_token stop, progress& p, std::vector<std::string> ids, batch_remover remove,
                  job_pace pace, std::optional<job_failure> failure);

  mutable std::mutex m_mutex;
  job_pace m_pace;
  std::optional<job_failure> m_fail_next;
  std::map<std::string, entry> m_jobs;  // last: its threads stop before the rest goes
};
}  // namespace vt::demo::media
