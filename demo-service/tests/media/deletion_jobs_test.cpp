// Background deletions: batches of the set pace, progress between them, a planned
// failure part way, and a reset that stops what runs.
#include "media/deletion_jobs.hpp"

#include <gtest/gtest.h>

#include <mutex>

namespace vt::demo::media {
namespace {
using namespace std::chrono_literals;

std::vector<std::string> ids_of(std::size_t n) {
  std::vector<std::string> ids;
  for (std::size_t i = 0; i < n; ++i) ids.push_back("id-" + std::to_string(i));
  return ids;
}

// Remembers the size of every batch and frees 10 bytes per item.
struct batch_log {
  // Guards sizes and seen, because the job calls the remover on its own schedule while the test
  // reads both lists; each side takes the lock.
  std::mutex mutex;
  std::vector<std::size_t> sizes;
  std::vector<std::string> seen;

  // The lambda captures this, so the batch_log must outlive the job it is given to. Each call
  // returns 10 bytes per item, which the test checks against bytes_freed, e.g. 700 processed items
  // give 7000.
  batch_remover remover() {
    return [this](const std::vector<std::string>& batch) {
      std::lock_guard lock{mutex};
      sizes.push_back(batch.size());
      seen.insert(seen.end(), batch.begin(), batch.end());
      return static_cast<std::uint64_t>(batch.size() * 10);
    };
  }
};

TEST(DeletionJobs, a_job_deletes_in_batches_of_the_pace_and_fails_where_planned) {
  struct row {
    std::size_t items, batch;
    std::optional<std::size_t> fail_after;
    std::vector<std::size_t> batches;
    const char* status;
    std::size_t processed;
  };
  // Worked rows: 1050 items at 500 per batch run as 500, 500 and 50. With a failure planned after
  // 700, the first batch of 500 finishes and a cut batch of 200 runs before the job fails. A
  // failure after 0 runs no batch at all.
  const row rows[] = {
      {1050, 500, std::nullopt, {500, 500, 50}, "Completed", 1050},
      {1000, 500, std::nullopt, {500, 500}, "Completed", 1000},
      {1050, 500, 700, {500, 200}, "Failed", 700},
      {1050, 500, 500, {500}, "Failed", 500},
      {300, 100, 0, {}, "Failed", 0},
      // A failure planned past the last item never comes.
      {300, 100, 300, {100, 100, 100}, "Completed", 300},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(::testing::Message() << r.items << " items, batch " << r.batch);
    deletion_jobs jobs;
    // Pace is the batch size plus the pause between batches. A zero pause keeps each row fast.
    jobs.set_pace({r.batch, 0ms});
    // The plan names the item count after which the job fails and the error text it then reports.
    if (r.fail_after) jobs.fail_next({*r.fail_after, "Storage is read-only."});
    batch_log log;
    auto id = jobs.start("all screenshots for Ada", ids_of(r.items), log.remover());
    // The test needs a final snapshot within 10 s; without one it stops with no further checks.
    auto end = jobs.wait(id, 10s);
    ASSERT_TRUE(end);
    EXPECT_EQ(end->status, r.status);
    EXPECT_EQ(end->processed, r.processed);
    EXPECT_EQ(end->total, r.items);
    EXPECT_EQ(end->bytes_freed, r.processed * 10);
    EXPECT_EQ(end->scope_label, "all screenshots for Ada");
    // An error is present exactly when the status is Failed, and it carries the planned text
    // rather than one of its own.
    EXPECT_EQ(end->error.has_value(), std::string{r.status} == "Failed");
    EXPECT_EQ(end->error.value_or(""), end->error ? "Storage is read-only." : "");
    std::lock_guard lock{log.mutex};
    EXPECT_EQ(log.sizes, r.batches);
    auto all = ids_of(r.items);
    // Trimming the full id list to the processed count gives the expected removal log: the first
    // processed ids, in order, with none repeated.
    all.resize(r.processed);
    EXPECT_EQ(log.seen, all) << "each item once, in order";
  }
}

TEST(DeletionJobs, a_planned_failure_meets_only_the_next_job) {
  deletion_jobs jobs;
  jobs.set_pace({100, 0ms});
  // This failure is used up by the first start. The second job below runs all 200 items.
  jobs.fail_next({50, "Disk error."});
  batch_log log;
  auto first = jobs.wait(jobs.start("a", ids_of(200), log.remover()), 10s);
  auto second = jobs.wait(jobs.start("b", ids_of(200), log.remover()), 10s);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->status, "Failed");
  EXPECT_EQ(second->status, "Completed");
  EXPECT_EQ(second->processed, 200u);
}

TEST(DeletionJobs, progress_shows_between_batches_while_the_job_pauses) {
  deletion_jobs jobs;
  // 250 items at 100 per batch run as 100, 100 and 50, with a 300 ms pause after each full batch.
  // That pause is the window the polling below looks for.
  jobs.set_pace({100, 300ms});
  batch_log log;
  auto id = jobs.start("range", ids_of(250), log.remover());
  // Between the first and the last batch the job reports what it did so far.
  std::optional<job_snapshot> middle;
  // Up to 200 polls 5 ms apart, about a second, which is longer than the first pause.
  for (int i = 0; i < 200; ++i) {
    auto now = jobs.find(id);
    ASSERT_TRUE(now);
    if (now->processed > 0 && !now->ended()) {
      middle = now;
      break;
    }
    std::this_thread::sleep_for(5ms);
  }
  ASSERT_TRUE(middle);
  EXPECT_EQ(middle->status, "Running");
  EXPECT_LT(middle->processed, 250u);
  // Progress only moves after whole batches, so a running job shows 100 or 200 here and never a
  // partial count.
  EXPECT_EQ(middle->processed % 100, 0u);
  auto end = jobs.wait(id, 10s);
  ASSERT_TRUE(end);
  EXPECT_EQ(end->status, "Completed");
}

TEST(DeletionJobs, reset_stops_a_running_job_and_forgets_every_job) {
  deletion_jobs jobs;
  // 100 items at 10 per batch take 10 batches and 9 pauses of 10 s. Reset has to cut the pause
  // short for the test to finish promptly.
  jobs.set_pace({10, 10s});
  batch_log log;
  auto id = jobs.start("slow", ids_of(100), log.remover());
  ASSERT_TRUE(jobs.find(id));
  jobs.reset();  // would take 90 s if the pause were not cut short
  EXPECT_FALSE(jobs.find(id));
  std::lock_guard lock{log.mutex};
  // At most the first batch ran before the reset stopped the job.
  EXPECT_LE(log.sizes.size(), 1u);
}
}  // namespace
}  // namespace vt::demo::media
