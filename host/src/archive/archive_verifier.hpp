#pragma once
// Proves the saved copies: re-hashes every file that a folder's checksum list names and
// compares, and finds the files that no list names. Runs on the work queue; the window
// reads its progress and may cancel it meanwhile.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform.hpp"

namespace varnel {

// Written by the verifier, read from any thread.
struct VerifyProgress {
  std::atomic<std::uint64_t> files_done = 0;
  std::atomic<std::uint64_t> files_total = 0;
  std::atomic<std::uint64_t> bytes_done = 0;
  std::atomic<std::uint64_t> bytes_total = 0;
  std::atomic_bool running = false;
  std::atomic_bool cancel = false;
};

// Paths relative to the archive folder, "/"-separated, in the order found.
struct VerifyReport {
  std::vector<std::string> verified;
  std::vector<std::string> missing;   // listed, gone
  std::vector<std::string> altered;   // listed, different bytes now
  std::vector<std::string> unlisted;  // present, named by no list
  bool cancelled = false;             // stopped early: the lists are what was checked so far
};

// Every folder below `root` (never through a link); the host's own files (the lists, part
// files, the write test) are neither checked nor reported.
Result<VerifyReport> verify_archive(const std::filesystem::path& root, VerifyProgress& progress);

}  // namespace varnel
