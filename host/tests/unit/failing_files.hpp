#pragma once
// File operations that do the real work on real files and fail one chosen call, so every
// failure path of a replacement meets a real temporary file with real bytes in it.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <optional>
#include <string>

#include "archive/durable_write.hpp"

namespace varnel::testing {

class FailingFiles : public FileOperations {
public:
  std::optional<std::size_t> write_budget;  // bytes that land before writes fail
  int write_error = ENOSPC;                 // 0: the failing write returns 0 instead
  int file_flush_error = 0;
  int close_error = 0;
  int rename_error = 0;
  int folder_flush_error = 0;
  // Only a rename onto this name fails (with rename_error), as when the host stops there.
  std::string rename_only_to;

  ssize_t write(int fd, const char* data, std::size_t size) override {
    if (!write_budget) return ::write(fd, data, size);
    if (*write_budget == 0) {
      errno = write_error;
      return write_error == 0 ? 0 : -1;
    }
    const ssize_t n = ::write(fd, data, size < *write_budget ? size : *write_budget);
    if (n > 0) *write_budget -= static_cast<std::size_t>(n);
    return n;
  }
  int fsync(int fd) override {
    struct stat st{};
    const int error = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) ? folder_flush_error : file_flush_error;
    if (error != 0) return fail(error);
    return ::fsync(fd);
  }
  int close(int fd) override {
    const int result = ::close(fd);
    return close_error != 0 ? fail(close_error) : result;
  }
  int renameat(int from_dir, const char* from, int to_dir, const char* to) override {
    if (rename_error != 0 && (rename_only_to.empty() || rename_only_to == to)) return fail(rename_error);
    return ::renameat(from_dir, from, to_dir, to);
  }

private:
  static int fail(int error) {
    errno = error;
    return -1;
  }
};

}  // namespace varnel::testing
