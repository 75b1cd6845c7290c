#pragma once
// Small rules of the host process, kept free of any platform so they can be tested alone.
#include <span>
#include <string>
#include <string_view>

#include "archive/archive_state.hpp"
#include "platform/platform.hpp"
#include "product/product.hpp"

namespace varnel {

inline constexpr std::string_view k_window_label = "main";
inline constexpr std::string_view k_window_title = "VarnelTeam — workstation monitoring console";
inline constexpr std::string_view k_minimized_argument = "--minimized";

inline constexpr std::string_view k_tray_id = "main";
inline constexpr std::string_view k_tray_tooltip = "VarnelTeam — saving recordings and screenshots";
inline constexpr std::string_view k_tray_open_id = "open";
inline constexpr std::string_view k_tray_open_text = "Open VarnelTeam";
inline constexpr std::string_view k_tray_quit_id = "quit";
inline constexpr std::string_view k_tray_quit_text = "Quit (stops saving recordings)";

// True when an argument equals "--minimized" exactly (case-sensitive, whole argument).
// `args` excludes the program name.
bool wants_minimized(std::span<const std::string> args);

// The close-request rule: true lets the window close (and the app end with it); false
// means keep running hidden because an archive folder is chosen. A poisoned state closes.
bool allow_close(ArchiveState& state);

// Shows, restores and focuses the "main" window; each failure is ignored and the next
// step still runs. Does nothing when there is no such window.
void show_main_window(platform::WindowHost& windows);

platform::TrayConfig tray_config();

}  // namespace varnel
