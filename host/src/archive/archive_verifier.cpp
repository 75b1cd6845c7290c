#include "archive/archive_verifier.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <set>

#include "archive/archive_store.hpp"
#include "archive/checksum_list.hpp"
#include "archive/durable_write.hpp"

namespace fs = std::filesystem;

namespace varnel {

namespace {

struct Check {
  std::string shown;  // relative to the root
  fs::path file;
  std::string sha256;
};

bool is_hosts_own(const std::string& name) {
  return is_checksum_list_file(name) || name.ends_with(".part") || name == k_write_test_file;
}

std::string shown_path(const fs::path& root, const fs::path& file) {
  return file.lexically_relative(root).generic_string();
}

enum class Outcome { same, different, gone, cancelled };

// Hashes the file in blocks, counting its bytes as they are read.
Outcome rehash(const Check& check, VerifyProgress& progress) {
  if (progress.cancel) return Outcome::cancelled;
  Fd file(::open(check.file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  // A link or an unreadable entry where a saved file was is not that file any more.
  if (!file) return errno == ENOENT ? Outcome::gone : Outcome::different;
  ::posix_fadvise(file.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
  const auto hashed = hash_file(file.get(), [&](std::size_t n) {
    progress.bytes_done += n;
    return !progress.cancel;
  });
  if (progress.cancel) return Outcome::cancelled;
  return hashed && hashed->sha256 == check.sha256 ? Outcome::same : Outcome::different;
}

}  // namespace

Result<VerifyReport> verify_archive(const fs::path& root, VerifyProgress& progress) {
  progress.files_done = 0;
  progress.files_total = 0;
  progress.bytes_done = 0;
  progress.bytes_total = 0;
  VerifyReport report;

  // First the plan: every listed file with its size, and the files no list names.
  std::vector<fs::path> folders{root};
  std::error_code ec;
  for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end;
       !ec && it != end; it.increment(ec))
    if (it->is_directory(ec) && !it->is_symlink(ec)) folders.push_back(it->path());
  if (ec) return std::unexpected(Error{ec.message()});

  std::vector<Check> checks;
  for (const fs::path& folder : folders) {
    Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir) return std::unexpected(system_text(errno));
    auto entries = read_checksum_list(dir.get());
    if (!entries) return std::unexpected(entries.error());
    std::set<std::string> listed;
    for (auto& entry : *entries) {
      // The host lists names inside their own folder only; nothing outside it is read.
      if (entry.name.find('/') != std::string::npos || entry.name == "." || entry.name == "..") continue;
      // A name listed twice is checked once, against its last digest.
      if (!listed.insert(entry.name).second) {
        for (auto& c : checks)
          if (c.file == folder / entry.name) c.sha256 = entry.sha256;
        continue;
      }
      struct stat st{};
      if (::fstatat(dir.get(), entry.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        progress.bytes_total += static_cast<std::uint64_t>(st.st_size);
      checks.push_back({shown_path(root, folder / entry.name), folder / entry.name, entry.sha256});
    }
    for (const auto& item : fs::directory_iterator(folder, ec)) {
      const std::string name = item.path().filename().string();
      if (!item.is_regular_file(ec) || item.is_symlink(ec) || is_hosts_own(name) || listed.contains(name))
        continue;
      report.unlisted.push_back(shown_path(root, item.path()));
    }
  }
  progress.files_total = checks.size();

  for (const Check& check : checks) {
    const Outcome outcome = rehash(check, progress);
    if (outcome == Outcome::cancelled) {
      report.cancelled = true;
      break;
    }
    auto& found = outcome == Outcome::same   ? report.verified
                  : outcome == Outcome::gone ? report.missing
                                             : report.altered;
    found.push_back(check.shown);
    ++progress.files_done;
  }
  std::sort(report.unlisted.begin(), report.unlisted.end());
  return report;
}

}  // namespace varnel
