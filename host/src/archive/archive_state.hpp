#pragma once
// The one piece of host state shared between the UI thread and workers: the archive
// folder behind a mutex. C++ mutexes do not poison, so a holder that throws marks the
// state poisoned explicitly; from then on the folder is unavailable.
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "platform/platform.hpp"

namespace varnel {

inline constexpr std::string_view k_state_poisoned = "archive state poisoned";

class ArchiveState {
public:
  // Runs `work` with the folder under the lock. If `work` throws, the state is poisoned
  // and the exception propagates. Fails at once when already poisoned.
  template <class F>
  auto with_lock(F&& work) -> Result<std::invoke_result_t<F, std::optional<std::string>&>> {
    using R = std::invoke_result_t<F, std::optional<std::string>&>;
    std::lock_guard lock(m_mutex);
    if (m_poisoned) return std::unexpected(Error{k_state_poisoned});
    try {
      if constexpr (std::is_void_v<R>) {
        std::forward<F>(work)(m_folder);
        return {};
      } else {
        return std::forward<F>(work)(m_folder);
      }
    } catch (...) {
      m_poisoned = true;
      throw;
    }
  }

  // A copy of the folder, so no lock is held across file work.
  Result<std::optional<std::string>> folder();
  Result<void> set_folder(std::optional<std::string> folder);
  bool poisoned();

private:
  std::mutex m_mutex;
  std::optional<std::string> m_folder;
  bool m_poisoned = false;
};

}  // namespace varnel
