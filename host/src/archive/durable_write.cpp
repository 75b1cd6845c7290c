/*
 * Writes archive files so that a crash leaves either the old file or the complete new one.
 * PartFile owns a "<name>.part" file, created afresh inside a directory that is opened segment by
 * segment without following links. append writes bytes; commit fsyncs, closes, renames over the
 * final name and fsyncs the directory; a failure, or destruction while still pending, removes the
 * part file. durable_write runs that sequence, then reopens the committed file, hashes it and
 * records the digest in the folder's checksum list. File system calls go through FileOperations so
 * they can be replaced, and set_archive_creation_mask decides the final modes.
 */
#include "archive/durable_write.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <expected>
#include <memory>
#include <utility>

#include "archive/archive_path.hpp"
#include "archive/checksum_list.hpp"
#include "archive/file_descriptor.hpp"
#include "archive/sha256.hpp"

namespace varnel {

namespace {

// 1 MiB (1,048,576 bytes) per read while hashing.
constexpr std::size_t k_read_block = 1 << 20;

// Unset (-1) until the host says which mask the user started it with.
std::atomic<int> g_archive_mask{-1};

// Gives a file or folder of the archive the mode the user's own mask would have given it.
int apply_archive_mode(int fd, mode_t mode) {
  const int mask = g_archive_mask.load();
  // Until a mask is set, the mode given at creation stands and 0 reports success.
  if (mask < 0) return 0;
  // Example: mode 0644 with mask 077 gives 0600; with mask 022 it stays 0644.
  return ::fchmod(fd, mode & ~static_cast<mode_t>(mask));
}

bool is_symlink_at(int dir, const std::string& name) {
  struct stat st{};
  return ::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

// Opens (creating when missing) the directory `name` inside `dir`, never through a link.
Result<Fd> open_subdirectory(int dir, const std::string& name) {
  // EEXIST is accepted so that existing folders are reused; only a new folder counts as created.
  const bool created = ::mkdirat(dir, name.c_str(), 0755) == 0;
  if (!created && errno != EEXIST) return std::unexpected(system_text(errno));
  // O_NOFOLLOW with O_DIRECTORY makes the open fail on a link at that name instead of entering it.
  Fd fd(::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd) {
    // errno is saved first because is_symlink_at's fstatat may overwrite it.
    const int error = errno;
    if (is_symlink_at(dir, name)) return std::unexpected(Error{std::string(k_unsafe_segment) + name});
    return std::unexpected(system_text(error));
  }
  // Only a newly made folder is given the archive mode; an existing folder keeps its own.
  if (created && apply_archive_mode(fd.get(), 0755) != 0) return std::unexpected(system_text(errno));
  return fd;
}

// The error number of the write that failed.
std::expected<void, int> write_all(FileOperations& files, int fd, std::string_view body) {
  std::size_t done = 0;
  while (done < body.size()) {
    const ssize_t n = files.write(fd, body.data() + done, body.size() - done);
    // An interrupted write is retried, and a partial write continues from where it stopped.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(errno);
    // A write that accepts nothing would loop forever, so it is treated as EIO.
    if (n == 0) return std::unexpected(EIO);
    done += static_cast<std::size_t>(n);
  }
  return {};
}

class SystemFileOperations final : public FileOperations {
public:
  // Each override forwards to the matching system call unchanged.
  ssize_t write(int fd, const char* data, std::size_t size) override { return ::write(fd, data, size); }
  int fsync(int fd) override { return ::fsync(fd); }
  int close(int fd) override { return ::close(fd); }
  int renameat(int from_dir, const char* from, int to_dir, const char* to) override {
    return ::renameat(from_dir, from, to_dir, to);
  }
};

// Creates "<name>.part" afresh, so it has exactly the access asked for: a part file left
// by a crash (perhaps with a wider mode) is removed first, a link there is refused.
Result<Fd> create_part(int dir, const std::string& part, const std::string& name, FileAccess access) {
  // O_EXCL makes the open fail when any entry already has the part name, which is how a leftover
  // is detected.
  constexpr int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  for (int attempt = 0;; ++attempt) {
    // The initial mode comes from access; readable_by_all is then narrowed to 0644 minus the
    // user's mask.
    Fd file(::openat(dir, part.c_str(), flags, static_cast<mode_t>(access)));
    if (file && access == FileAccess::readable_by_all && apply_archive_mode(file.get(), 0644) != 0)
      return std::unexpected(system_text(errno));
    if (file) return file;
    const int error = errno;
    if (is_symlink_at(dir, part)) return std::unexpected(Error{std::string(k_unsafe_segment) + name});
    // Only one retry: on the first EEXIST the stale part is unlinked and the loop opens again. A
    // second EEXIST, any other error, or a failed unlink returns the original error.
    if (error != EEXIST || attempt > 0 || ::unlinkat(dir, part.c_str(), 0) != 0)
      return std::unexpected(system_text(error));
  }
}

}  // namespace

Error system_text(int error) { return std::strerror(error); }

// Keeps only the permission bits; any stored value is at least 0, which marks the mask as set.
void set_archive_creation_mask(mode_t user_mask) { g_archive_mask.store(static_cast<int>(user_mask & 0777)); }

FileOperations& system_file_operations() {
  // One function-local instance, created on first use and shared by all callers.
  static SystemFileOperations operations;
  return operations;
}

// owned_dir is empty when the caller keeps the directory (open_in); m_dir is the descriptor used
// either way, so for open_in it must stay open while the PartFile lives.
PartFile::PartFile(Fd owned_dir, int dir, Fd file, std::string name, FileOperations& files)
    : m_owned_dir(std::move(owned_dir)),
      m_dir(dir),
      m_file(std::move(file)),
      m_name(std::move(name)),
      m_files(&files) {}

// The source's pending flag is cleared and its m_dir set to -1, so only the new object can remove
// the part file on destruction.
PartFile::PartFile(PartFile&& other) noexcept
    : m_owned_dir(std::move(other.m_owned_dir)),
      m_dir(std::exchange(other.m_dir, -1)),
      m_file(std::move(other.m_file)),
      m_name(std::move(other.m_name)),
      m_files(other.m_files),
      m_pending(std::exchange(other.m_pending, false)) {}

PartFile::~PartFile() {
  // Destroyed before commit, the part file is removed; the error result is discarded.
  if (m_pending) (void)abandon(0);
}

Result<PartFile> PartFile::open_in(int dir, const std::string& name, FileAccess access,
                                   FileOperations& files) {
  auto created = create_part(dir, name + ".part", name, access);
  if (!created) return std::unexpected(created.error());
  return PartFile(Fd(), dir, std::move(*created), name, files);
}

Result<PartFile> PartFile::create(const std::filesystem::path& folder,
                                  const std::vector<std::string>& segments, FileOperations& files) {
  if (segments.empty()) return std::unexpected(Error{std::string(k_unsafe_segment)});
  for (const auto& segment : segments)
    if (auto error = check_segment(segment)) return std::unexpected(std::move(*error));
  // The last segment names the file; every earlier segment is a folder below the archive folder.
  const std::string& name = segments.back();
  // The folder's checksum list is the host's own; no saved file may take its name.
  if (is_checksum_list_file(name)) return std::unexpected(Error{std::string(k_unsafe_segment) + name});

  // The archive folder itself is the user's choice and may be reached through a link;
  // recreate it when it was deleted meanwhile.
  std::error_code ec;
  // create_directories recreates the archive folder if it was deleted after it was chosen.
  std::filesystem::create_directories(folder, ec);
  if (ec) return std::unexpected(Error{ec.message()});
  Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir) return std::unexpected(system_text(errno));
  // Walks every segment but the last; each step replaces dir with the child's descriptor, so the
  // PartFile ends up owning the innermost folder's descriptor.
  for (std::size_t i = 0; i + 1 < segments.size(); ++i) {
    auto sub = open_subdirectory(dir.get(), segments[i]);
    if (!sub) return std::unexpected(sub.error());
    dir = std::move(*sub);
  }
  auto created = create_part(dir.get(), name + ".part", name, FileAccess::readable_by_all);
  if (!created) return std::unexpected(created.error());
  // The raw descriptor is read before dir is moved, since the constructor's argument order would
  // otherwise let the move empty dir first.
  const int fd = dir.get();
  return PartFile(std::move(dir), fd, std::move(*created), name, files);
}

Result<void> PartFile::abandon(int error) {
  // Clears pending first so the destructor cannot repeat this, closes the file, then unlinks the
  // part with the result ignored; it always returns the text of `error`.
  m_pending = false;
  m_file.reset();
  ::unlinkat(m_dir, (m_name + ".part").c_str(), 0);
  return std::unexpected(system_text(error));
}

Result<void> PartFile::append(std::string_view bytes) {
  // After commit or abandon, any further call reports EBADF.
  if (!m_pending) return std::unexpected(system_text(EBADF));
  if (auto written = write_all(*m_files, m_file.get(), bytes); !written) return abandon(written.error());
  return {};
}

Result<void> PartFile::commit() {
  if (!m_pending) return std::unexpected(system_text(EBADF));
  // The data is fsynced before the rename, so the final name never points at bytes still in
  // memory.
  if (m_files->fsync(m_file.get()) != 0) return abandon(errno);
  // close() reports late write errors on some file systems; the caller must see them.
  if (m_files->close(m_file.release()) != 0) return abandon(errno);
  const std::string part = m_name + ".part";
  // rename() replaces a link at the target name itself; it never writes through it.
  if (m_files->renameat(m_dir, part.c_str(), m_dir, m_name.c_str()) != 0) return abandon(errno);
  // After the rename the part name no longer exists, so the destructor must not unlink it.
  m_pending = false;
  // The rename is durable only once the directory entry is on disk.
  if (m_files->fsync(m_dir) != 0) return std::unexpected(system_text(errno));
  return {};
}

Result<void> replace_file_in(int dir, const std::string& name, std::string_view body, FileAccess access,
                             FileOperations& files) {
  auto part = PartFile::open_in(dir, name, access, files);
  if (!part) return std::unexpected(part.error());
  // On failure, append has already abandoned the part file, so its error is returned as is.
  if (auto appended = part->append(body); !appended) return appended;
  return part->commit();
}

Result<void> replace_file(const std::filesystem::path& folder, const std::string& name, std::string_view body,
                          FileAccess access, FileOperations& files) {
  // The name must pass the same segment check as each part of a saved path.
  if (auto error = check_segment(name)) return std::unexpected(std::move(*error));
  Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir) return std::unexpected(system_text(errno));
  return replace_file_in(dir.get(), name, body, access, files);
}

Result<WriteResult> hash_file(int fd, const std::function<bool(std::size_t)>& on_block) {
  auto hash = Sha256::start();
  if (!hash) return std::unexpected(hash.error());
  // make_unique_for_overwrite skips zero-filling the 1 MiB buffer that each read overwrites.
  auto buffer = std::make_unique_for_overwrite<char[]>(k_read_block);
  WriteResult result;
  while (true) {
    const ssize_t n = ::read(fd, buffer.get(), k_read_block);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(system_text(errno));
    if (n == 0) break;
    if (auto updated = hash->update({buffer.get(), static_cast<std::size_t>(n)}); !updated)
      return std::unexpected(updated.error());
    result.size += static_cast<std::uint64_t>(n);
    // on_block receives each block's byte count; returning false stops hashing with a "stopped"
    // error, which the verifier uses to cancel.
    if (on_block && !on_block(static_cast<std::size_t>(n))) return std::unexpected(Error{"stopped"});
  }
  auto digest = hash->finish();
  if (!digest) return std::unexpected(digest.error());
  result.sha256 = std::move(*digest);
  return result;
}

Result<WriteResult> durable_write(const std::filesystem::path& folder,
                                  const std::vector<std::string>& segments, std::string_view body,
                                  FileOperations& files) {
  auto part = PartFile::create(folder, segments, files);
  if (!part) return std::unexpected(part.error());
  if (auto appended = part->append(body); !appended) return std::unexpected(appended.error());
  if (auto committed = part->commit(); !committed) return std::unexpected(committed.error());

  const std::string& name = part->name();
  // The committed file is reopened by name in the same folder, without following a link.
  Fd back(::openat(part->folder(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!back) return std::unexpected(system_text(errno));
  // The digest comes from the file read back through a fresh descriptor, not from the in-memory
  // body.
  auto result = hash_file(back.get());
  if (!result) return result;
  // If recording fails, the committed file stays in place and only the error is returned.
  if (auto recorded = record_checksum(part->folder(), name, result->sha256, files); !recorded)
    return std::unexpected(recorded.error());
  // The reported path is built from the archive folder and the segments.
  result->path = join_target(folder, segments).string();
  return result;
}

}  // namespace varnel
