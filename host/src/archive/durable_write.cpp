#include "archive/durable_write.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/evp.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <expected>
#include <memory>
#include <utility>

#include "archive/archive_path.hpp"

namespace varnel {

namespace {

constexpr std::size_t k_read_block = 1 << 20;

class Fd {
public:
  explicit Fd(int fd = -1) : m_fd(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  Fd(Fd&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
  Fd& operator=(Fd&& other) noexcept {
    reset(std::exchange(other.m_fd, -1));
    return *this;
  }
  ~Fd() { reset(); }
  [[nodiscard]] int get() const { return m_fd; }
  explicit operator bool() const { return m_fd >= 0; }
  void reset(int fd = -1) {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = fd;
  }
  [[nodiscard]] int release() { return std::exchange(m_fd, -1); }

private:
  int m_fd;
};

// Unset (-1) until the host says which mask the user started it with.
std::atomic<int> g_archive_mask{-1};

// Gives a file or folder of the archive the mode the user's own mask would have given it.
int apply_archive_mode(int fd, mode_t mode) {
  const int mask = g_archive_mask.load();
  if (mask < 0) return 0;
  return ::fchmod(fd, mode & ~static_cast<mode_t>(mask));
}

bool is_symlink_at(int dir, const std::string& name) {
  struct stat st{};
  return ::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

// Opens (creating when missing) the directory `name` inside `dir`, never through a link.
Result<Fd> open_subdirectory(int dir, const std::string& name) {
  const bool created = ::mkdirat(dir, name.c_str(), 0755) == 0;
  if (!created && errno != EEXIST) return std::unexpected(system_text(errno));
  Fd fd(::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd) {
    const int error = errno;
    if (is_symlink_at(dir, name)) return std::unexpected(Error{std::string(k_unsafe_segment) + name});
    return std::unexpected(system_text(error));
  }
  if (created && apply_archive_mode(fd.get(), 0755) != 0) return std::unexpected(system_text(errno));
  return fd;
}

// The error number of the write that failed.
std::expected<void, int> write_all(FileOperations& files, int fd, std::string_view body) {
  std::size_t done = 0;
  while (done < body.size()) {
    const ssize_t n = files.write(fd, body.data() + done, body.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(errno);
    if (n == 0) return std::unexpected(EIO);
    done += static_cast<std::size_t>(n);
  }
  return {};
}

class SystemFileOperations final : public FileOperations {
public:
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
  constexpr int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  for (int attempt = 0;; ++attempt) {
    Fd file(::openat(dir, part.c_str(), flags, static_cast<mode_t>(access)));
    if (file && access == FileAccess::readable_by_all && apply_archive_mode(file.get(), 0644) != 0)
      return std::unexpected(system_text(errno));
    if (file) return file;
    const int error = errno;
    if (is_symlink_at(dir, part)) return std::unexpected(Error{std::string(k_unsafe_segment) + name});
    if (error != EEXIST || attempt > 0 || ::unlinkat(dir, part.c_str(), 0) != 0)
      return std::unexpected(system_text(error));
  }
}

Result<void> replace_file_at(int dir, const std::string& name, std::string_view body, FileAccess access,
                             FileOperations& files) {
  const std::string part = name + ".part";
  auto created = create_part(dir, part, name, access);
  if (!created) return std::unexpected(created.error());
  Fd file = std::move(*created);
  // Until the rename the final name is untouched; whatever fails, the part goes.
  const auto abandon = [&](int error) -> Result<void> {
    file.reset();
    ::unlinkat(dir, part.c_str(), 0);
    return std::unexpected(system_text(error));
  };
  if (auto written = write_all(files, file.get(), body); !written) return abandon(written.error());
  if (files.fsync(file.get()) != 0) return abandon(errno);
  // close() reports late write errors on some file systems; the caller must see them.
  if (files.close(file.release()) != 0) return abandon(errno);
  // rename() replaces a link at the target name itself; it never writes through it.
  if (files.renameat(dir, part.c_str(), dir, name.c_str()) != 0) return abandon(errno);
  // The rename is durable only once the directory entry is on disk.
  if (files.fsync(dir) != 0) return std::unexpected(system_text(errno));
  return {};
}

}  // namespace

Error system_text(int error) { return std::strerror(error); }

void set_archive_creation_mask(mode_t user_mask) { g_archive_mask.store(static_cast<int>(user_mask & 0777)); }

FileOperations& system_file_operations() {
  static SystemFileOperations operations;
  return operations;
}

Result<void> replace_file(const std::filesystem::path& folder, const std::string& name, std::string_view body,
                          FileAccess access, FileOperations& files) {
  if (auto error = check_segment(name)) return std::unexpected(std::move(*error));
  Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir) return std::unexpected(system_text(errno));
  return replace_file_at(dir.get(), name, body, access, files);
}

std::string to_hex(const unsigned char* bytes, std::size_t size) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(size * 2);
  for (std::size_t i = 0; i < size; ++i) {
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 0x0F];
  }
  return out;
}

Result<WriteResult> hash_file(int fd) {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1)
    return std::unexpected(Error{"cannot start SHA-256"});
  auto buffer = std::make_unique_for_overwrite<unsigned char[]>(k_read_block);
  WriteResult result;
  while (true) {
    const ssize_t n = ::read(fd, buffer.get(), k_read_block);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(system_text(errno));
    if (n == 0) break;
    if (EVP_DigestUpdate(ctx.get(), buffer.get(), static_cast<std::size_t>(n)) != 1)
      return std::unexpected(Error{"SHA-256 failed"});
    result.size += static_cast<std::uint64_t>(n);
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int digest_size = 0;
  if (EVP_DigestFinal_ex(ctx.get(), digest, &digest_size) != 1)
    return std::unexpected(Error{"SHA-256 failed"});
  result.sha256 = to_hex(digest, digest_size);
  return result;
}

Result<WriteResult> durable_write(const std::filesystem::path& folder,
                                  const std::vector<std::string>& segments, std::string_view body,
                                  FileOperations& files) {
  if (segments.empty()) return std::unexpected(Error{std::string(k_unsafe_segment)});
  for (const auto& segment : segments)
    if (auto error = check_segment(segment)) return std::unexpected(std::move(*error));

  // The archive folder itself is the user's choice and may be reached through a link;
  // recreate it when it was deleted meanwhile.
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return std::unexpected(Error{ec.message()});
  Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir) return std::unexpected(system_text(errno));
  for (std::size_t i = 0; i + 1 < segments.size(); ++i) {
    auto sub = open_subdirectory(dir.get(), segments[i]);
    if (!sub) return std::unexpected(sub.error());
    dir = std::move(*sub);
  }

  const std::string& name = segments.back();
  if (auto replaced = replace_file_at(dir.get(), name, body, FileAccess::readable_by_all, files); !replaced)
    return std::unexpected(replaced.error());

  Fd back(::openat(dir.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!back) return std::unexpected(system_text(errno));
  auto result = hash_file(back.get());
  if (!result) return result;
  result->path = join_target(folder, segments).string();
  return result;
}

}  // namespace varnel
