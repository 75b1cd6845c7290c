#pragma once
// The host's start-up sequence, written once against the platform interfaces.
//
// Entry-point contract for a backend (e.g. src/platform/gtk/main.cpp):
//   int main(int argc, char** argv) {
//     // build the platform's implementations (event loop, window host, tray, single
//     // instance, folder picker, autostart, disk, environment, threads) ...
//     varnel::platform::Platform platform{loop, windows, tray, instance, picker,
//                                         autostart, disk, environment, threads};
//     std::vector<std::string> args(argv + 1, argv + argc);  // without the program name
//     return varnel::run_host(platform, args);
//   }
// The two-argument run_host lives in varnel_host_assets and serves the embedded page.
//
// What run_host expects of the platform:
//   - Threads::run_with_stack runs the work on a new thread with that stack and waits.
//   - SingleInstance::claim delivers activations on the UI thread.
//   - EventLoop::run calls `ready` once the loop runs; if `ready` fails the loop must end
//     (run_host also calls quit(1) itself) and run returns; run returns the code given to
//     quit(), and the backend quits with 0 when the only window closes.
//   - WindowConfig::on_close_request returning false means "keep running": the core has
//     already hidden the window, the backend must not destroy it.
//   - Threads::spawn starts the work queue's worker, which runs the commands' disk work;
//     every answer comes back through EventLoop::post, so BridgeReply is called on the UI
//     thread only. When the loop ends, a file being written is finished first.
// Fatal failures print one line to the diagnostics stream and return 1; a second
// instance returns 0 before any window or tray icon exists.
#include <cstddef>
#include <ostream>
#include <span>
#include <string>

#include "app/embedded_asset.hpp"
#include "platform/platform.hpp"

namespace varnel {

inline constexpr std::size_t k_config_stack_bytes = 8 * 1024 * 1024;

struct HostOptions {
  std::string api_origin;               // empty: the build's VT_API_ORIGIN
  std::ostream* diagnostics = nullptr;  // null: std::cerr
};

// The page and its content-security policy come from `assets`.
int run_host(platform::Platform& platform, std::span<const std::string> args,
             std::span<const EmbeddedAsset> assets, const HostOptions& options = {});

// Same, serving the assets embedded at build time (defined in varnel_host_assets).
int run_host(platform::Platform& platform, std::span<const std::string> args);

// The service origin the host was built for.
std::string_view built_api_origin();

}  // namespace varnel
