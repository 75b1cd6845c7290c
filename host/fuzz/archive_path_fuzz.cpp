// Fuzzes the x-archive-path header all the way to a real write, checking that whatever
// the header holds, an accepted write lands strictly below the archive folder and
// nothing appears anywhere else.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "archive/archive_commands.hpp"
#include "archive/archive_path.hpp"
#include "archive/archive_state.hpp"
#include "archive/archive_store.hpp"

namespace fs = std::filesystem;

namespace {

// Reports 2^50 free bytes, so free space never decides whether a write is accepted; only the
// header does.
class FixedDisk : public varnel::platform::Disk {
  varnel::Result<std::uint64_t> free_bytes_impl(const fs::path&) override { return std::uint64_t{1} << 50; }
};

// Gives the store no variables, no host name and no config folder.
class NoEnvironment : public varnel::platform::Environment {
  std::optional<std::string> variable_impl(const std::string&) override { return std::nullopt; }
  std::optional<std::string> host_name_impl() override { return std::nullopt; }
  varnel::Result<fs::path> user_config_dir_impl() override { return std::unexpected(varnel::Error{"none"}); }
};

// Members are built in declaration order, so state, environment and disk exist before store is
// constructed from them.
struct Sandbox {
  fs::path root;  // holds only "archive" and whatever escaped it
  fs::path archive;
  FixedDisk disk;
  NoEnvironment environment;
  varnel::ArchiveState state;
  varnel::ArchiveStore store{state, environment, disk};

  Sandbox() {
    std::string pattern = (fs::temp_directory_path() / "vt-path-fuzz-XXXXXX").string();
    // mkdtemp rewrites the XXXXXX in place, which is why the pattern is a writable string. On
    // failure no input could be checked, so the run aborts.
    if (!::mkdtemp(pattern.data())) std::abort();
    root = pattern;
    archive = root / "archive";
    fs::create_directories(archive);
    if (!state.set_folder(archive.string())) std::abort();
  }
};

Sandbox* g_box = nullptr;

// Created on first use and reused for every input, so only one temporary root exists. The atexit
// handler removes that root when the fuzzer exits.
Sandbox& sandbox() {
  if (!g_box) {
    g_box = new Sandbox();
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(g_box->root, ec);
    });
  }
  return *g_box;
}

[[noreturn]] void fail(const char* why) {
  std::fprintf(stderr, "invariant broken: %s\n", why);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string header(reinterpret_cast<const char*>(data), size);
  Sandbox& box = sandbox();

  const auto parsed = varnel::parse_archive_path(header);
  if (parsed) {
    // Parser invariants: the segment count stays between 1 and k_max_segments, and no segment is
    // empty, ".", "..", or holds '/' or NUL.
    if (parsed->empty() || parsed->size() > varnel::k_max_segments) fail("segment count");
    for (const auto& segment : *parsed) {
      if (segment.empty() || segment == "." || segment == "..") fail("dot or empty segment");
      if (segment.find('/') != std::string::npos || segment.find('\0') != std::string::npos)
        fail("separator");
    }
    const fs::path target = varnel::join_target(box.archive, *parsed);
    // lexically_normal collapses whatever the join left. A result of "." (the folder itself) or
    // one starting with ".." (outside it) breaks the rule.
    const fs::path relative = target.lexically_normal().lexically_relative(box.archive);
    if (relative.empty() || relative == "." || *relative.begin() == "..") fail("target not below the folder");
  }

  const std::map<std::string, std::string> headers{{"x-archive-path", header}};
  const std::string body = "x";
  const auto written = varnel::write_request(box.store, varnel::RawRequest{headers, body});
  // Write and parser must agree: a header the parser rejects must also be refused by
  // write_request, and every header it accepts must be written.
  if (written.has_value() != parsed.has_value()) fail("write and parser disagree");
  if (written) {
    const fs::path relative = fs::path(written->path).lexically_relative(box.archive);
    if (relative.empty() || *relative.begin() == ".." || !fs::is_regular_file(written->path))
      fail("written file not below the folder");
  }
  // Anything but the archive folder under root means a write escaped the folder.
  for (const auto& entry : fs::directory_iterator(box.root))
    if (entry.path() != box.archive) fail("something appeared beside the archive folder");
  // Start each input from an empty archive.
  for (const auto& entry : fs::directory_iterator(box.archive)) fs::remove_all(entry.path());
  return 0;
}
