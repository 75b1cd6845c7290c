// How long the window's main loop stalls while the page writes a large file through
// archive_write_file: the real GTK window and web view, the real command path and the
// real archive store. A 5 ms timeout ticks on the loop; the longest gap between two ticks
// while a write is under way is the longest stall. Prints the figures; checks nothing.
//   xvfb-run -a dbus-run-session -- host_bridge_stall_bench --size_mib=50 --writes=5 --dir=DIR
// Keeps its settings, cookies and caches under the XDG folders it is given.

#include "archive/archive_commands.hpp"
#include "archive/archive_state.hpp"
#include "archive/archive_store.hpp"
#include "bridge/command_table.hpp"
#include "bridge/work_queue.hpp"
#include "gtk_platform.hpp"

#include <glib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Command-line settings: the body size in MiB, how many writes to time, and the folder whose
// "archive" subfolder is used as the archive.
struct Options {
  std::size_t size_mib = 50;
  int writes = 5;
  std::string dir = "/tmp/vt-bridge-stall";
};

Options parse_options(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Each value is read from the text after its own prefix: 11 characters for "--size_mib=", 9
    // for "--writes=" and 6 for "--dir=". A value that is not a number makes stoul or stoi throw,
    // and any other argument is skipped without notice.
    if (arg.starts_with("--size_mib="))
      options.size_mib = std::stoul(arg.substr(11));
    else if (arg.starts_with("--writes="))
      options.writes = std::stoi(arg.substr(9));
    else if (arg.starts_with("--dir="))
      options.dir = std::filesystem::absolute(arg.substr(6)).string();
  }
  return options;
}

// The page: one body made once, then each write between two marks the bench times.
std::string bench_page(const Options& options) {
  // The size and the write count are spliced into the script as numbers, so 50 MiB becomes
  // 52428800 bytes. The script sets one byte in each 4096, which touches the buffer without
  // spending much time filling it.
  return R"(<!doctype html><html><head><meta charset="utf-8"><title>stall bench</title></head><body><script>
window.addEventListener('load', async () => {
  const host = window.varnelHost;
  const size = )" +
         std::to_string(options.size_mib << 20) +
         R"(;
  const bytes = new Uint8Array(size);
  for (let i = 0; i < size; i += 4096) bytes[i] = i & 255;
  // The same stretch with the page idle: what the machine itself costs the loop.
  await host.invoke('bench_mark', { phase: 'start' });
  await new Promise((resolve) => setTimeout(resolve, 1000));
  await host.invoke('bench_mark', { phase: 'idle' });
  for (let i = 0; i < )" +
         std::to_string(options.writes) +
         R"(; i++) {
    await host.invoke('bench_mark', { phase: 'start' });
    let error = '';
    try {
      const r = await host.invokeRaw('archive_write_file', bytes, { 'x-archive-path': 'bench%2Fw' + i + '.bin' });
      if (r.size !== size) error = 'short write: ' + r.size;
    } catch (e) { error = String(e.message || e); }
    await host.invoke('bench_mark', { phase: 'done', error });
  }
  await host.invoke('bench_mark', { phase: 'finish' });
});
</script></body></html>)";
}

// Shared by the bench_mark handler and the 5 ms tick; writing decides whether ticks are measured.
// gaps_ms and write_ms each get one entry per finished write, at the same index.
struct Measure {
  bool writing = false;
  Clock::time_point last_tick;
  Clock::time_point started;
  double longest_gap_ms = 0;
  double idle_gap_ms = 0;
  std::vector<double> gaps_ms;
  std::vector<double> write_ms;
  std::vector<std::string> errors;
};

// Elapsed time as fractional milliseconds on the steady clock.
double ms_since(Clock::time_point then) {
  return std::chrono::duration<double, std::milli>(Clock::now() - then).count();
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = parse_options(argc, argv);
  varnel::gtk::GtkEventLoop loop;
  if (!loop.init()) {
    std::fprintf(stderr, "bridge-stall: no display\n");
    return 1;
  }
  varnel::gtk::WindowHostOptions window_options;
  // Keeps this bench's web data and cache in its own subfolder under the XDG user folders.
  window_options.data_dir = std::string(g_get_user_data_dir()) + "/vt-stall-bench";
  window_options.cache_dir = std::string(g_get_user_cache_dir()) + "/vt-stall-bench";
  varnel::gtk::GtkWindowHost windows(loop, window_options);
  varnel::gtk::NativeFolderPicker picker(windows);
  varnel::gtk::StatvfsDisk disk;
  varnel::gtk::PosixEnvironment environment;
  varnel::gtk::PthreadThreads threads;

  varnel::ArchiveState state;
  // The store is held by shared pointer because that is how the archive command dependencies take
  // it.
  auto store = std::make_shared<varnel::ArchiveStore>(state, environment, disk);
  if (auto accepted = store->accept_folder(options.dir + "/archive"); !accepted) {
    std::fprintf(stderr, "bridge-stall: cannot use the folder: %s\n", accepted.error().c_str());
    return 1;
  }
  // Commands registered here go through this work queue, which sits on the thread pool and the
  // main loop.
  varnel::WorkQueue work(threads, loop);
  varnel::CommandTable table(work);
  if (auto added = varnel::register_archive_commands(table, varnel::ArchiveCommandDeps{store, picker, {}});
      !added) {
    std::fprintf(stderr, "bridge-stall: %s\n", added.error().c_str());
    return 1;
  }

  // Written by the handler below and by the tick timeout, both through the main loop.
  Measure measure;
  int exit_code = 0;
  (void)table.add_json("bench_mark", varnel::Runs::on_loop,
                       [&](const varnel::Json& args) -> varnel::Result<varnel::OrderedJson> {
                         const std::string phase = args.value("phase", "");
                         // Clears the longest gap so each stretch is measured alone, and puts the
                         // first tick at now so the first gap is not measured from an older tick.
                         if (phase == "start") {
                           measure.writing = true;
                           measure.longest_gap_ms = 0;
                           measure.started = measure.last_tick = Clock::now();
                         } else if (phase == "idle") {
                           measure.writing = false;
                           measure.idle_gap_ms =
                               std::max(measure.longest_gap_ms, ms_since(measure.last_tick));
                         } else if (phase == "done") {
                           // The gap up to the answer counts too.
                           measure.longest_gap_ms =
                               std::max(measure.longest_gap_ms, ms_since(measure.last_tick));
                           measure.writing = false;
                           measure.write_ms.push_back(ms_since(measure.started));
                           measure.gaps_ms.push_back(measure.longest_gap_ms);
                           if (auto error = args.value("error", ""); !error.empty())
                             measure.errors.push_back(error);
                         } else if (phase == "finish") {
                           // The loop ends with 1 if any write reported an error, and with 0
                           // otherwise.
                           loop.quit(measure.errors.empty() ? 0 : 1);
                         }
                         return varnel::OrderedJson(nullptr);
                       });

  // While a write is under way, each firing records the time since the previous one. With ticks at
  // 0, 5 and 10 ms and a write that blocks the loop until 90 ms, the next tick records a gap of 80
  // ms.
  g_timeout_add(
      5,
      [](gpointer data) -> gboolean {
        auto* m = static_cast<Measure*>(data);
        if (m->writing) {
          const auto now = Clock::now();
          m->longest_gap_ms = std::max(m->longest_gap_ms,
                                       std::chrono::duration<double, std::milli>(now - m->last_tick).count());
          m->last_tick = now;
        }
        return G_SOURCE_CONTINUE;
      },
      &measure);
  // Stops a run that hangs: after 300 s the loop quits with 1, and this timeout removes itself.
  g_timeout_add_seconds(
      300,
      [](gpointer data) -> gboolean {
        std::fprintf(stderr, "bridge-stall: timed out\n");
        static_cast<varnel::gtk::GtkEventLoop*>(data)->quit(1);
        return G_SOURCE_REMOVE;
      },
      &loop);

  // Kept outside the callback because serve_asset holds it by reference and returns the same page
  // for every asset path.
  const std::string page = bench_page(options);
  auto ran = loop.run([&]() -> varnel::Result<void> {
    varnel::platform::WindowConfig config;
    config.label = "main";
    config.title = "stall bench";
    config.serve_asset = [&page](const std::string&) {
      return varnel::platform::PageAsset{"text/html", page, {}};
    };
    config.on_close_request = [] { return true; };
    // Every request from the page, bench_mark included, goes through the command table.
    config.on_bridge_request = [&table](varnel::platform::BridgeRequest request,
                                        varnel::platform::BridgeReply reply) {
      table.dispatch(std::move(request), std::move(reply));
    };
    auto window = windows.create_main_window(config);
    if (!window) return std::unexpected(window.error());
    return {};
  });
  // Closes the work queue once the loop has returned and before the results are printed.
  work.close();
  if (!ran) {
    std::fprintf(stderr, "bridge-stall: %s\n", ran.error().c_str());
    return 1;
  }
  // The value given to quit: 0, or 1 after write errors or the timeout.
  exit_code = *ran;

  std::printf("page idle for 1 s: longest main-loop stall %.1f ms\n", measure.idle_gap_ms);
  for (std::size_t i = 0; i < measure.gaps_ms.size(); ++i)
    std::printf("write %zu of %zu MiB: took %.1f ms, longest main-loop stall %.1f ms\n", i + 1,
                options.size_mib, measure.write_ms[i], measure.gaps_ms[i]);
  for (const auto& error : measure.errors) std::printf("error: %s\n", error.c_str());
  if (!measure.gaps_ms.empty()) {
    // The median is the element at index n/2 of the sorted gaps, the upper middle one for an even
    // count: gaps 3, 5, 8 and 20 ms give 8.
    std::vector<double> sorted = measure.gaps_ms;
    std::ranges::sort(sorted);
    std::printf("size_mib=%zu writes=%zu longest_stall_ms=%.1f median_stall_ms=%.1f idle_stall_ms=%.1f\n",
                options.size_mib, sorted.size(), sorted.back(), sorted[sorted.size() / 2],
                measure.idle_gap_ms);
  }
  return exit_code;
}
