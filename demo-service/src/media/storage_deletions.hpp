#pragma once
// Stored files whose records are gone and whose bytes still wait to be removed.
// Removals are tried at once; while test control makes them fail, they stay
// queued as failing and are tried again by the next drain.
#include <cstdint>
#include <mutex>
#include <vector>

namespace vt::demo::media {

struct storage_figures {
  std::size_t pending = 0;
  std::uint64_t pending_bytes = 0;
  std::size_t failing = 0;
};

class storage_deletions {
public:
  // Queues the files of removed items (their sizes) and drains the queue.
  void enqueue(const std::vector<std::uint64_t>& sizes);
  // Tries every queued removal again.
  void drain();
  void set_failing(bool failing);
  storage_figures figures() const;
  void reset();

private:
  void drain_locked();

  mutable std::mutex m_mutex;
  std::vector<std::uint64_t> m_queued;
  std::size_t m_failed = 0;  // queued removals that were tried and failed
  bool m_failing = false;
};
}  // namespace vt::demo::media
