#pragma once
// Writes a file below a folder so that its final name never names half-written content,
// then reads it back to prove what landed on disk.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.hpp"

namespace varnel {

struct WriteResult {
  std::uint64_t size = 0;
  std::string sha256;  // 64 lowercase hex digits
  std::string path;
};

// The system calls whose failure decides whether a replacement lands. They keep the
// system's contract (-1 and errno on failure; close releases the descriptor even when it
// fails), so tests can make any of them fail on real files.
class FileOperations {
public:
  virtual ~FileOperations() = default;
  virtual ssize_t write(int fd, const char* data, std::size_t size) = 0;
  virtual int fsync(int fd) = 0;
  virtual int close(int fd) = 0;
  virtual int renameat(int from_dir, const char* from, int to_dir, const char* to) = 0;
};

FileOperations& system_file_operations();

enum class FileAccess : mode_t {
  readable_by_all = 0644,
  owner_only = 0600,  // what the host keeps for the user: settings
};

// The host process runs with a private file-creation mask, so that what it keeps for the
// user is private from creation. Files and folders of the archive, the user's own folder,
// keep the mask the user started the host with; until this is called, the process's mask
// applies to them as to everything else.
void set_archive_creation_mask(mode_t user_mask);

// Writes a fresh "<name>.part" in `folder` (created with `access`, never through a link),
// flushes and closes it, renames it over `name` and flushes the folder. On every failure
// before the rename the part file is removed and whatever was at `name` stays untouched.
// The folder itself may be reached through a link.
Result<void> replace_file(const std::filesystem::path& folder, const std::string& name, std::string_view body,
                          FileAccess access, FileOperations& files = system_file_operations());

// Creates the folder and the segments' parent folders, replaces the target as
// replace_file does, then reads the target back in fixed-size blocks while hashing, so
// only one copy of the body is ever held. Every component below `folder` is opened
// without following symbolic links: an existing link in the path is refused as an unsafe
// segment.
Result<WriteResult> durable_write(const std::filesystem::path& folder,
                                  const std::vector<std::string>& segments, std::string_view body,
                                  FileOperations& files = system_file_operations());

// SHA-256 of a file read in fixed-size blocks; size and hex digest.
Result<WriteResult> hash_file(int fd);

std::string to_hex(const unsigned char* bytes, std::size_t size);

/** The system's words for an errno value, as an error to show. */
Error system_text(int error);

}  // namespace varnel
