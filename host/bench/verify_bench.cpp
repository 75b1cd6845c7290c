// Speed of checking saved copies (every file a folder's checksum list names, re-hashed)
// against a plain read and SHA-256 of the same files, alternated over a few rounds with
// the files in the page cache for both. Prints the figures; checks nothing.
//
//   host_verify_bench --files=N --size_kib=K --dir=FOLDER [--rounds=R]
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "archive/archive_verifier.hpp"
#include "archive/durable_write.hpp"

namespace fs = std::filesystem;

namespace {

// Deterministic filler: each byte is the low byte of a 64-bit shift-and-xor state advanced once
// per byte, so the same size and seed always give the same body.
std::string make_body(std::size_t size, std::uint64_t seed) {
  std::string body(size, '\0');
  std::uint64_t x = 0x9E3779B97F4A7C15ULL ^ seed;
  for (char& c : body) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    c = static_cast<char>(x);
  }
  return body;
}

// Measures one call of work in seconds on steady_clock, which is monotonic, so a wall-clock change
// cannot skew a round.
double seconds_of(auto&& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Takes the vector by value so sorting leaves the caller's samples untouched. An even count
// averages the two middle values: {1,3,4,9} gives 3.5. Needs at least one value.
double median(std::vector<double> values) {
  std::ranges::sort(values);
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t files = 10;
  // Default size per file: 51200 KiB, i.e. 50 MiB.
  std::size_t size_kib = 50 * 1024;
  int rounds = 3;
  fs::path dir;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--files=", 0) == 0) files = std::stoul(arg.substr(8));
    if (arg.rfind("--size_kib=", 0) == 0) size_kib = std::stoul(arg.substr(11));
    if (arg.rfind("--rounds=", 0) == 0) rounds = std::stoi(arg.substr(9));
    if (arg.rfind("--dir=", 0) == 0) dir = arg.substr(6);
  }
  if (dir.empty()) {
    std::cerr << "host_verify_bench: --dir=FOLDER is required (use a folder on the real disk)\n";
    return 2;
  }
  dir = fs::absolute(dir);
  // The folder is cleared first so the checksum lists name only this run's files, and the verified
  // count can equal --files exactly.
  fs::remove_all(dir);
  std::vector<fs::path> paths;
  // size_kib << 10 converts KiB to bytes; every file gets the same body.
  const std::string body = make_body(size_kib << 10, 1);
  for (std::size_t i = 0; i < files; ++i) {
    // Odd and even indexes land in two sibling day folders, so the check walks more than one
    // folder.
    const std::vector<std::string> segments = {"Ada L (WS-01)", i % 2 ? "2026-12-15" : "2026-12-16",
                                               "Recordings", "10-00-" + std::to_string(i) + "_bench.mp4"};
    auto written = varnel::durable_write(dir, segments, body);
    if (!written) {
      std::cerr << "cannot write: " << written.error() << '\n';
      return 1;
    }
    paths.emplace_back(written->path);
  }

  std::vector<double> verify_s;
  std::vector<double> plain_s;
  for (int round = 0; round < rounds; ++round) {
    varnel::VerifyProgress progress;
    std::size_t verified = 0;
    verify_s.push_back(seconds_of([&] {
      const auto report = varnel::verify_archive(dir, progress);
      verified = report ? report->verified.size() : 0;
    }));
    // A round where verify_archive failed or reached a different count stops the run, so the
    // timings only compare complete checks.
    if (verified != files) {
      std::cerr << "the check verified " << verified << " of " << files << " files\n";
      return 1;
    }
    plain_s.push_back(seconds_of([&] {
      for (const auto& path : paths) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        (void)varnel::hash_file(fd);
        ::close(fd);
      }
    }));
  }
  // Total data in MiB: 10 files of 51200 KiB give 512000 / 1024 = 500 MiB.
  const double mib = static_cast<double>(files * size_kib) / 1024;
  const double verify = median(verify_s);
  const double plain = median(plain_s);
  // ratio is plain time over verify time, so 0.9 means verifying took about 11% longer than a bare
  // read and hash.
  std::printf("files=%zu size_kib=%zu verify_mib_s=%.1f verify_files_s=%.1f plain_mib_s=%.1f ratio=%.3f\n",
              files, size_kib, mib / verify, static_cast<double>(files) / verify, mib / plain,
              plain / verify);
  fs::remove_all(dir);
  return 0;
}
