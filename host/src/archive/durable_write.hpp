#pragma once
// Writes a file below a folder so that its final name never names half-written content,
// then reads it back to prove what landed on disk.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/file_descriptor.hpp"
#include "archive/sha256.hpp"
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

// A file being written under "<name>.part" beside its final name, which it takes only on
// commit(). Whatever fails before the rename removes the part and leaves the final name
// untouched; so does dropping it uncommitted.
class PartFile {
public:
  // Creates the folder and the segments' parent folders and a fresh part for the last
  // segment. Every component below `folder` is opened without following symbolic links:
  // an existing link in the path is refused as an unsafe segment. The folder itself may
  // be reached through a link.
  static Result<PartFile> create(const std::filesystem::path& folder,
                                 const std::vector<std::string>& segments,
                                 FileOperations& files = system_file_operations());
  // A part for `name` in the open folder `dir`, which the caller keeps open.
  static Result<PartFile> open_in(int dir, const std::string& name, FileAccess access,
                                  FileOperations& files = system_file_operations());

  PartFile(PartFile&& other) noexcept;
  PartFile& operator=(PartFile&&) = delete;
  ~PartFile();

  Result<void> append(std::string_view bytes);
  // Flushes and closes the part, renames it over the final name and flushes the folder.
  Result<void> commit();

  [[nodiscard]] int folder() const { return m_dir; }
  [[nodiscard]] const std::string& name() const { return m_name; }

private:
  PartFile(Fd owned_dir, int dir, Fd file, std::string name, FileOperations& files);
  Result<void> abandon(int error);

  Fd m_owned_dir;
  int m_dir;
  Fd m_file;
  std::string m_name;
  FileOperations* m_files;
  bool m_pending = true;  // the part exists and has not taken the final name
};

// Writes a fresh "<name>.part" in `folder` (created with `access`, never through a link),
// flushes and closes it, renames it over `name` and flushes the folder. On every failure
// before the rename the part file is removed and whatever was at `name` stays untouched.
// The folder itself may be reached through a link.
Result<void> replace_file(const std::filesystem::path& folder, const std::string& name, std::string_view body,
                          FileAccess access, FileOperations& files = system_file_operations());
// The same inside an open folder.
Result<void> replace_file_in(int dir, const std::string& name, std::string_view body, FileAccess access,
                             FileOperations& files = system_file_operations());

// Writes the target as a PartFile does, reads it back in fixed-size blocks while
// hashing, so only one copy of the body is ever held, and records its digest in the
// folder's checksum list.
Result<WriteResult> durable_write(const std::filesystem::path& folder,
                                  const std::vector<std::string>& segments, std::string_view body,
                                  FileOperations& files = system_file_operations());

// SHA-256 of a file read in fixed-size blocks; size and hex digest. `on_block` hears the
// size of each block read and stops the reading by answering false (the result is then an
// error).
Result<WriteResult> hash_file(int fd, const std::function<bool(std::size_t)>& on_block = {});

/** The system's words for an errno value, as an error to show. */
Error system_text(int error);

}  // namespace varnel
