/*
 * Manages the archive folder. restore and accept_folder fill the shared ArchiveState from saved
 * settings or from the user's choice, and clear_folder empties both the settings and the state.
 * Each write or download first reads the folder from that state, then checks the path's segments,
 * then compares free space against the body size plus a 2 GiB margin. Only then does it hand off
 * to durable_write or download_into. Free space is measured on the folder's nearest existing
 * ancestor, because a deleted folder is recreated by the write.
 */
#include "archive/archive_store.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "archive/settings_file.hpp"

namespace fs = std::filesystem;

namespace varnel {

namespace {

// The free-space query needs an existing path; a deleted archive folder is recreated by
// the write itself, on the volume of its nearest existing ancestor.
fs::path nearest_existing(fs::path path) {
  std::error_code ec;
  while (!fs::exists(path, ec) && path.has_relative_path()) path = path.parent_path();
  return path;
}

Result<void> write_test_file(const fs::path& folder) {
  const fs::path file = folder / std::string(k_write_test_file);
  // O_NOFOLLOW refuses a link at the test name, so the probe never writes through one; O_TRUNC
  // resets a leftover test file.
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return std::unexpected(Error{std::strerror(errno)});
  const ssize_t n = ::write(fd, "ok", 2);
  // A short write (0 or 1 byte of the 2) counts as EIO; in the message, a write error takes
  // precedence over a close error.
  const int write_error = n < 0 ? errno : (n != 2 ? EIO : 0);
  const int close_result = ::close(fd);
  // The close result is kept separately because close can report a write failure that write itself
  // did not.
  const int close_error = close_result != 0 ? errno : 0;
  if (write_error || close_error) {
    ::unlink(file.c_str());
    return std::unexpected(Error{std::strerror(write_error ? write_error : close_error)});
  }
  ::unlink(file.c_str());  // a leftover test file does no harm
  return {};
}

}  // namespace

std::string not_enough_space_text(std::uint64_t free_bytes) {
  // Integer division reports whole MiB, rounded down: 3,500,000 free bytes reads as "3 MB left".
  return "not enough free space in the archive folder (" + std::to_string(free_bytes / 1048576) + " MB left)";
}

bool is_json_content_type(std::string_view content_type) {
  // Parameters after ';' are dropped and spaces trimmed before a case-insensitive compare, so
  // "Application/Problem+JSON; charset=utf-8" counts as JSON; with no ';', npos keeps the whole
  // value.
  const auto semicolon = content_type.find(';');
  std::string_view type = content_type.substr(0, semicolon);
  while (!type.empty() && std::isspace(static_cast<unsigned char>(type.front()))) type.remove_prefix(1);
  while (!type.empty() && std::isspace(static_cast<unsigned char>(type.back()))) type.remove_suffix(1);
  std::string lower;
  for (const char c : type) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower == "application/json" || lower == "text/json" || lower.ends_with("+json");
}

// Any miss (no settings, no remembered folder, or a path that is no longer a directory) leaves the
// state untouched; the set_folder result is discarded, so a poisoned state passes silently too.
void ArchiveStore::restore() {
  const auto settings = load_settings(m_environment);
  if (!settings || !settings->folder) return;
  std::error_code ec;
  if (!fs::is_directory(*settings->folder, ec)) return;
  (void)m_state.set_folder(*settings->folder);
}

std::optional<std::string> ArchiveStore::folder() {
  auto folder = m_state.folder();
  return folder ? *folder : std::nullopt;
}

Result<std::string> ArchiveStore::accept_folder(const std::string& path) {
  if (path.empty() || !fs::path(path).is_absolute()) return std::unexpected(Error{k_not_absolute});
  std::error_code ec;
  // A path that exists but is not a directory is caught by the is_directory check and reported as
  // not_a_directory.
  fs::create_directories(path, ec);
  if (!ec && !fs::is_directory(path, ec)) ec = std::make_error_code(std::errc::not_a_directory);
  if (ec) return std::unexpected(Error{std::string(k_cannot_use_folder) + ec.message()});
  // The write test proves the folder takes files before it is remembered or used.
  if (auto tested = write_test_file(path); !tested)
    return std::unexpected(Error{std::string(k_cannot_write_folder) + tested.error()});
  // Settings are saved before memory is set, so a failed save leaves the previous folder active.
  if (auto saved = save_settings(m_environment, StoredSettings{path}); !saved)
    return std::unexpected(saved.error());
  if (auto set = m_state.set_folder(path); !set) return std::unexpected(set.error());
  return path;
}

Result<void> ArchiveStore::clear_folder() {
  // Clearing also saves first; if the save fails, the current folder stays set.
  if (auto saved = save_settings(m_environment, StoredSettings{}); !saved)
    return std::unexpected(saved.error());
  return m_state.set_folder(std::nullopt);
}

Result<std::string> ArchiveStore::current_folder() {
  auto folder = m_state.folder();
  if (!folder) return std::unexpected(folder.error());
  // An unset folder becomes k_no_folder, while a poisoned state passes its own error through.
  if (!*folder) return std::unexpected(Error{k_no_folder});
  return std::move(**folder);
}

Result<std::uint64_t> ArchiveStore::free_bytes_for(const std::string& folder) {
  return m_disk.free_bytes(nearest_existing(folder));
}

Result<std::uint64_t> ArchiveStore::free_space() {
  auto folder = current_folder();
  if (!folder) return std::unexpected(folder.error());
  return free_bytes_for(*folder);
}

Result<WriteResult> ArchiveStore::write_file(const ArchivePath& path, std::string_view body) {
  auto folder = current_folder();
  if (!folder) return std::unexpected(folder.error());
  if (!path.segments) return std::unexpected(path.segments.error());

  auto free = free_bytes_for(*folder);
  if (!free) return std::unexpected(free.error());
  // Example: a 10 MB body needs 10 MB plus 2 GiB free; with 1 GiB left the write is refused before
  // any file is touched.
  const std::uint64_t needed = static_cast<std::uint64_t>(body.size()) + k_free_space_margin;
  if (*free < needed) return std::unexpected(not_enough_space_text(*free));

  return durable_write(*folder, *path.segments, body);
}

Result<VerifyReport> ArchiveStore::verify(VerifyProgress& progress) {
  auto folder = current_folder();
  if (!folder) return std::unexpected(folder.error());
  std::error_code ec;
  // A folder deleted since it was chosen yields an empty report, not an error.
  if (!fs::is_directory(*folder, ec)) return VerifyReport{};
  return verify_archive(*folder, progress);
}

DownloadResult ArchiveStore::save_from_service(const ArchivePath& path, const ServiceDownload& download) {
  // Every local refusal becomes a DownloadFailure whose first field is 0, so it has the same shape
  // as a failure from download_into.
  const auto refuse = [](Error text) { return std::unexpected(DownloadFailure{0, std::move(text)}); };
  auto folder = current_folder();
  if (!folder) return refuse(folder.error());
  if (!path.segments) return refuse(path.segments.error());

  auto free = free_bytes_for(*folder);
  if (!free) return refuse(free.error());
  // With no expected size only the margin is required: with 1.5 GiB free the download is still
  // refused, since 2 GiB is needed.
  const std::uint64_t needed = download.expected_size.value_or(0) + k_free_space_margin;
  if (*free < needed) return refuse(not_enough_space_text(*free));

  return download_into(*folder, *path.segments, download);
}

}  // namespace varnel
