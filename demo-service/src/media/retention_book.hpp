#pragma once
// The retention policies of both kinds, the last automatic cleanup of each and
// how often it runs. Thread-safe through one mutex.
#include "media/media_item.hpp"

#include <cstdint>
#include <mutex>
#include <optional>

namespace vt::demo::media {

struct retention_policy {
  bool enabled = false;
  int hours = 720;
  bool is_default = true;
  std::optional<sys_time> updated;
};

struct cleanup_run {
  sys_time when;
  std::size_t removed = 0;
  std::uint64_t bytes = 0;
};

inline constexpr int max_retention_hours = 87'600;
inline constexpr int default_sweep_minutes = 60;

// The service's defaults while nothing was saved: recordings kept until deleted,
// screenshots for 90 days.
retention_policy default_policy(media_kind kind);

class retention_book {
public:
  retention_policy policy(media_kind kind) const;
  void save(media_kind kind, bool enabled, int hours, sys_time now);
  std::optional<cleanup_run> last_run(media_kind kind) const;
  void record_run(media_kind kind, cleanup_run run);
  int sweep_minutes() const;
  void set_sweep_minutes(int minutes);
  void reset();

private:
  mutable std::mutex m_mutex;
  retention_policy m_recordings = default_policy(media_kind::recording);
  retention_policy m_screenshots = default_policy(media_kind::screenshot);
  std::optional<cleanup_run> m_last_recordings, m_last_screenshots;
  int m_sweep_minutes = default_sweep_minutes;
};
}  // namespace vt::demo::media
