/*
 * Holds the host's small decisions: spotting the minimized flag, whether a close may end the app,
 * bringing the main window forward, and the tray's two menu entries, built from the header's
 * constants.
 */
#include "app/startup_rules.hpp"

#include <algorithm>

namespace varnel {

bool wants_minimized(std::span<const std::string> args) {
  return std::ranges::any_of(args, [](const std::string& a) { return a == k_minimized_argument; });
}

bool allow_close(ArchiveState& state) {
  const auto folder = state.folder();
  if (!folder) return true;  // poisoned: the folder is unavailable, so close normally
  // The app ends on close only when no folder is chosen; with a folder it keeps running hidden.
  return !folder->has_value();
}

void show_main_window(platform::WindowHost& windows) {
  platform::Window* window = windows.find(std::string(k_window_label));
  if (!window) return;
  (void)window->show();
  (void)window->unminimize();
  (void)window->focus();
}

platform::TrayConfig tray_config() {
  return platform::TrayConfig{
      .id = std::string(k_tray_id),
      .tooltip = std::string(k_tray_tooltip),
      .items = {{std::string(k_tray_open_id), std::string(k_tray_open_text)},
                {std::string(k_tray_quit_id), std::string(k_tray_quit_text)}},
  };
}

}  // namespace varnel
