/*
 * Starts the desktop host in a fixed order. It builds shared state and registers the archive and
 * system commands, then builds the asset table on a large-stack thread. It then claims the
 * single-instance slot, so a second launch hands over and exits with 0. Finally it runs the event
 * loop, whose start callback creates the window, restores the archive store and creates the tray.
 * Window callbacks hold a shared_ptr to HostState, so the state stays alive while any callback
 * exists. Each failure is written to the diagnostics stream with the product name and ends the run
 * with exit code 1.
 */
#include "app/host_main.hpp"

#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>

#include "app/asset_table.hpp"
#include "app/startup_rules.hpp"
#include "app/system_commands.hpp"
#include "archive/archive_commands.hpp"
#include "archive/archive_state.hpp"
#include "archive/archive_store.hpp"
#include "bridge/command_table.hpp"
#include "bridge/work_queue.hpp"

namespace varnel {

namespace {

constexpr int k_fatal_exit = 1;

// Returns an empty string when the current directory cannot be read; the value goes into the
// activation sent to a running instance.
std::string working_directory() {
  std::error_code ec;
  auto cwd = std::filesystem::current_path(ec);
  return ec ? std::string() : cwd.string();
}

// Everything the window's callbacks reach; shared so callbacks never dangle.
struct HostState {
  // Members are built in declaration order, so archive exists before store takes it, and work
  // exists before commands takes it.
  explicit HostState(platform::Platform& platform)
      : store(archive, platform.environment, platform.disk),
        work(platform.threads, platform.loop),
        commands(work) {}
  ArchiveState archive;
  ArchiveStore store;
  WorkQueue work;
  CommandTable commands;
  // Stays empty until step 2 fills it. serve_asset dereferences it, which is only reached after
  // the check that it was filled.
  std::optional<AssetTable> assets;
};

}  // namespace

std::string_view built_api_origin() { return VT_API_ORIGIN; }

int run_host(platform::Platform& platform, std::span<const std::string> args,
             std::span<const EmbeddedAsset> assets, const HostOptions& options) {
  // options.diagnostics redirects all fatal messages, e.g. to a string stream; otherwise they go
  // to standard error.
  std::ostream& err = options.diagnostics ? *options.diagnostics : std::cerr;
  const auto fatal = [&err](std::string_view what, const Error& why) {
    err << k_product_name << ": " << what << ": " << why << std::endl;
    return k_fatal_exit;
  };

  try {
    // 1. Shared state and the host commands.
    auto host = std::make_shared<HostState>(platform);
    // Shares ownership of the whole state: a job holding the store keeps it all alive.
    const std::shared_ptr<ArchiveStore> store(host, &host->store);
    const std::string api_origin =
        options.api_origin.empty() ? std::string(built_api_origin()) : options.api_origin;
    // Each module registers the commands it owns.
    auto registered = register_archive_commands(
        host->commands, ArchiveCommandDeps{store, platform.folder_picker, api_origin});
    // System commands are registered only if the archive commands succeeded, so the first error is
    // the one reported.
    if (registered)
      registered = register_system_commands(host->commands, platform.environment, platform.autostart);
    if (!registered) return fatal("cannot register the host commands", registered.error());

    // 2. The asset table, on a thread with a large stack.
    auto built = platform.threads.run_with_stack(k_config_stack_bytes, [&]() -> Result<void> {
      auto table = AssetTable::build(assets, api_origin);
      if (!table) return std::unexpected(table.error());
      host->assets = std::move(*table);
      return {};
    });
    if (!built) return fatal("cannot prepare the embedded page", built.error());
    if (!host->assets)
      return fatal("cannot prepare the embedded page", "the configuration thread did not run");

    // 3. One instance per user; a second launch hands over and ends here.
    platform::WindowHost& windows = platform.windows;
    // The callback ignores the later launch's activation and only brings the main window forward.
    auto role = platform.instance.claim(std::string(k_app_id),
                                        platform::Activation{working_directory(), {args.begin(), args.end()}},
                                        [&windows](platform::Activation) { show_main_window(windows); });
    if (!role) return fatal("cannot check for a running instance", role.error());
    if (*role == platform::InstanceRole::secondary) return 0;

    // 4. The event loop; the window, the folder, the tray and "--minimized" once it runs.
    std::optional<Error> startup_failure;
    platform::EventLoop& loop = platform.loop;
    auto ran = loop.run([&]() -> Result<void> {
      // fail records the message and quits the loop with exit code 1. After the loop returns,
      // startup_failure is checked before ran, so this message wins.
      const auto fail = [&](std::string what, const Error& why) -> Result<void> {
        startup_failure = what + ": " + why;
        loop.quit(k_fatal_exit);
        return std::unexpected(*startup_failure);
      };

      platform::WindowConfig config;
      config.label = std::string(k_window_label);
      config.title = std::string(k_window_title);
      config.width = 1440;
      config.height = 900;
      config.min_width = 1024;
      config.min_height = 700;
      config.start_path = "/" + std::string(k_page_document);
      // Capturing host by value keeps the asset table alive as long as the window holds this
      // callback.
      config.serve_asset = [host](const std::string& path) { return host->assets->serve(path); };
      config.on_close_request = [host, &windows]() {
        // When allow_close refuses, the window is hidden and the close is cancelled, so the loop
        // keeps running.
        if (allow_close(host->archive)) return true;
        // A folder is chosen: keep saving in the background, hidden.
        if (platform::Window* window = windows.find(std::string(k_window_label))) (void)window->hide();
        return false;
      };
      config.on_bridge_request = [host](platform::BridgeRequest request, platform::BridgeReply reply) {
        host->commands.dispatch(std::move(request), std::move(reply));
      };
      auto window = windows.create_main_window(config);
      if (!window) return fail("cannot create the main window", window.error());

      host->store.restore();

      platform::TrayHandlers handlers;
      // Only the quit item ends the loop, with exit code 0; closing the window alone never does
      // when a folder is chosen.
      handlers.on_menu_item = [&windows, &loop](const std::string& item) {
        if (item == k_tray_open_id) show_main_window(windows);
        if (item == k_tray_quit_id) loop.quit(0);
      };
      handlers.on_left_click = [&windows] { show_main_window(windows); };
      if (auto tray = platform.tray.create(tray_config(), std::move(handlers)); !tray)
        return fail("cannot create the tray icon", tray.error());

      // The window is hidden only after the tray exists, so a minimized start can still be
      // reopened from the tray.
      if (wants_minimized(args)) (void)(*window)->hide();
      return {};
    });
    // A file being written when the loop ends is finished; queued work is dropped.
    host->work.close();
    if (startup_failure) return fatal("start-up failed", *startup_failure);
    if (!ran) return fatal("cannot run the event loop", ran.error());
    return *ran;
  } catch (const std::exception& e) {
    // Any exception escaping the steps above ends the run with the fatal exit code and its
    // message.
    return fatal("unexpected failure", e.what());
  }
}

}  // namespace varnel
