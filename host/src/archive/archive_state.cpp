/*
 * Thin accessors over ArchiveState::with_lock: folder copies the stored value out, set_folder
 * moves a new one in, and poisoned reads the flag under the mutex.
 */
#include "archive/archive_state.hpp"

namespace varnel {

Result<std::optional<std::string>> ArchiveState::folder() {
  return with_lock([](std::optional<std::string>& folder) { return folder; });
}

Result<void> ArchiveState::set_folder(std::optional<std::string> folder) {
  return with_lock([&](std::optional<std::string>& current) { current = std::move(folder); });
}

bool ArchiveState::poisoned() {
  std::lock_guard lock(m_mutex);
  return m_poisoned;
}

}  // namespace varnel
