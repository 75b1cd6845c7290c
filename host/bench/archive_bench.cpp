// Throughput of an archive write (check path and space, temp file, write, fsync, rename,
// fsync folder, read back hashing) against the plain minimum of the same work: write,
// fsync, read back hashing. Also the peak memory of one archive write in a fresh process.
//
//   host_archive_bench --size_mib=N --dir=FOLDER [benchmark flags]   throughput and ratio
//   host_archive_bench --size_mib=N --dir=FOLDER --memory            peak RSS of one write
//   host_archive_bench --size_kib=N --dir=FOLDER [benchmark flags]   the same for a body in KiB
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "archive/archive_commands.hpp"
#include "archive/archive_state.hpp"
#include "archive/archive_store.hpp"
#include "archive/durable_write.hpp"

namespace fs = std::filesystem;

namespace {

class RealDisk : public varnel::platform::Disk {
  varnel::Result<std::uint64_t> free_bytes_impl(const fs::path&) override { return std::uint64_t{1} << 50; }
};

class BenchEnvironment : public varnel::platform::Environment {
public:
  fs::path config;

private:
  std::optional<std::string> variable_impl(const std::string&) override { return std::nullopt; }
  std::optional<std::string> host_name_impl() override { return std::nullopt; }
  varnel::Result<fs::path> user_config_dir_impl() override { return config; }
};

std::string make_body(std::size_t size) {
  std::string body(size, '\0');
  std::uint64_t x = 0x9E3779B97F4A7C15ULL;
  for (std::size_t i = 0; i < size; ++i) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    body[i] = static_cast<char>(x);
  }
  return body;
}

long status_kib(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::stol(line.substr(std::strlen(key)));
  return -1;
}

struct Setup {
  std::size_t size = 0;
  fs::path dir;
  std::string body;
};
Setup g;

void archive_write(benchmark::State& state) {
  BenchEnvironment environment;
  environment.config = g.dir / "config";
  RealDisk disk;
  varnel::ArchiveState archive;
  varnel::ArchiveStore store(archive, environment, disk);
  if (!store.accept_folder((g.dir / "archive").string())) {
    state.SkipWithError("cannot accept the folder");
    return;
  }
  const std::map<std::string, std::string> headers{
      {"content-type", "application/octet-stream"},
      {"x-archive-path", "Ada%20L%2FWS-01%2F2026-12-15%2FRecordings%2F10-00-00_bench.webm"}};
  const fs::path target = g.dir / "archive/Ada L/WS-01/2026-12-15/Recordings/10-00-00_bench.webm";
  for (auto _ : state) {
    // Each write lands as a new file, as the archiver's do; removing the last one is not timed.
    state.PauseTiming();
    fs::remove(target);
    state.ResumeTiming();
    auto written = varnel::write_request(store, varnel::RawRequest{headers, g.body});
    if (!written || written->size != g.size) {
      state.SkipWithError(written ? "short read-back" : written.error().c_str());
      return;
    }
    benchmark::DoNotOptimize(written->sha256);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * g.size));
}

void plain_write(benchmark::State& state) {
  const fs::path file = g.dir / "plain.bin";
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove(file);
    state.ResumeTiming();
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    std::size_t done = 0;
    while (done < g.body.size()) {
      const ssize_t n = ::write(fd, g.body.data() + done, g.body.size() - done);
      if (n <= 0) {
        state.SkipWithError("write failed");
        ::close(fd);
        return;
      }
      done += static_cast<std::size_t>(n);
    }
    ::fsync(fd);
    ::close(fd);
    fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    auto hashed = varnel::hash_file(fd);
    ::close(fd);
    if (!hashed || hashed->size != g.size) {
      state.SkipWithError("read-back failed");
      return;
    }
    benchmark::DoNotOptimize(hashed->sha256);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * g.size));
}

// One copy of the body into memory that was never touched: what each copy on the road
// from the page to the host costs where page faults are dear (virtual machines).
void fresh_memory_copy(benchmark::State& state) {
  for (auto _ : state) {
    std::string copy;
    copy.resize_and_overwrite(g.body.size(), [](char*, std::size_t n) { return n; });
    std::memcpy(copy.data(), g.body.data(), g.body.size());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * g.size));
}

// Collects real time per iteration of both benchmarks to print their ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
  RatioReporter() : ConsoleReporter(OO_Tabular) {}
  std::map<std::string, std::vector<double>> seconds_per_iteration;  // one entry per repetition
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs)
      if (run.run_type == Run::RT_Iteration && run.iterations > 0)
        seconds_per_iteration[run.run_name.function_name].push_back(run.real_accumulated_time /
                                                                    static_cast<double>(run.iterations));
  }
  [[nodiscard]] std::optional<double> median(const std::string& name) const {
    const auto it = seconds_per_iteration.find(name);
    if (it == seconds_per_iteration.end() || it->second.empty()) return std::nullopt;
    auto values = it->second;
    std::ranges::sort(values);
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  }
};

}  // namespace

int main(int argc, char** argv) {
  bool memory_only = false;
  std::size_t size_mib = 64;
  std::size_t size_kib = 0;  // when given, the body size in KiB instead
  std::vector<char*> rest{argv[0]};
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--size_mib=", 0) == 0)
      size_mib = std::stoul(arg.substr(11));
    else if (arg.rfind("--size_kib=", 0) == 0)
      size_kib = std::stoul(arg.substr(11));
    else if (arg.rfind("--dir=", 0) == 0)
      g.dir = arg.substr(6);
    else if (arg == "--memory")
      memory_only = true;
    else
      rest.push_back(argv[i]);
  }
  if (g.dir.empty()) {
    std::cerr << "host_archive_bench: --dir=FOLDER is required (use a folder on the real disk)\n";
    return 2;
  }
  g.size = size_kib > 0 ? size_kib << 10 : size_mib << 20;
  g.dir = fs::absolute(g.dir);  // an archive folder must be a full path
  fs::remove_all(g.dir);
  fs::create_directories(g.dir);
  g.body = make_body(g.size);

  if (memory_only) {
    BenchEnvironment environment;
    environment.config = g.dir / "config";
    RealDisk disk;
    varnel::ArchiveState archive;
    varnel::ArchiveStore store(archive, environment, disk);
    if (auto accepted = store.accept_folder((g.dir / "archive").string()); !accepted) {
      std::cerr << "cannot accept the folder: " << accepted.error() << '\n';
      return 1;
    }
    const long before = status_kib("VmHWM:");
    const std::map<std::string, std::string> headers{{"x-archive-path", "a%2Fb.bin"}};
    const auto written = varnel::write_request(store, varnel::RawRequest{headers, g.body});
    if (!written || written->size != g.size) {
      std::cerr << "write failed: " << (written ? "short read-back" : written.error()) << '\n';
      return 1;
    }
    const long peak = status_kib("VmHWM:");
    std::printf(
        "size_mib=%zu body_kib=%zu peak_rss_before_write_kib=%ld peak_rss_kib=%ld over_body_kib=%ld\n",
        size_mib, g.size >> 10, before, peak, peak - static_cast<long>(g.size >> 10));
    fs::remove_all(g.dir);
    return 0;
  }

  const std::size_t body_mib = g.size >> 20;
  const int iterations = body_mib >= 512 ? 2 : body_mib >= 64 ? 4 : g.size >= (1u << 20) ? 40 : 400;
  benchmark::RegisterBenchmark("archive_write_file", archive_write)
      ->Iterations(iterations)
      ->UseRealTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("plain_write_fsync_read_sha256", plain_write)
      ->Iterations(iterations)
      ->UseRealTime()
      ->Unit(benchmark::kMillisecond);
  // Below 32 MiB malloc may hand back memory it already touched: the copy would not be fresh.
  if (size_kib > 0 && g.size >= (std::size_t{32} << 20))
    benchmark::RegisterBenchmark("fresh_memory_copy", fresh_memory_copy)
        ->Iterations(iterations)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
  int rest_argc = static_cast<int>(rest.size());
  benchmark::Initialize(&rest_argc, rest.data());
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  // Medians over the repetitions, which the script interleaves at random so that load
  // from elsewhere on the machine falls on both sides alike.
  const auto archive = reporter.median("archive_write_file");
  const auto plain = reporter.median("plain_write_fsync_read_sha256");
  if (archive && plain && size_kib > 0) {
    const double mib = static_cast<double>(g.size) / (1 << 20);
    const auto copy = reporter.median("fresh_memory_copy");
    std::printf("size_kib=%zu archive_mib_s=%.1f plain_mib_s=%.1f archive_files_s=%.1f ratio=%.3f "
                "fresh_copy_mib_s=%.1f\n",
                size_kib, mib / *archive, mib / *plain, 1.0 / *archive, *plain / *archive,
                copy ? mib / *copy : 0.0);
  } else if (archive && plain) {
    const double mib = static_cast<double>(size_mib);
    std::printf("size_mib=%zu archive_mib_s=%.1f plain_mib_s=%.1f ratio=%.3f\n", size_mib, mib / *archive,
                mib / *plain, *plain / *archive);
  }
  fs::remove_all(g.dir);
  return 0;
}
