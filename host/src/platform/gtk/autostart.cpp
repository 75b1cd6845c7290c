/*
 * Manages the per-user XDG autostart entry at m_entry_path. Enabling writes the generated desktop
 * entry, disabling deletes it, and the enabled check reads it back. The file write goes to a
 * private .part file that is written in full, flushed to disk and then renamed over the entry.
 */
#include "desktop_entry.hpp"
#include "gtk_platform.hpp"

#include <fcntl.h>
#include <glib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace varnel::gtk {

namespace {
Error errno_text() { return std::strerror(errno); }

Result<void> write_whole_file(const std::string& path, const std::string& text) {
  const std::string temp = path + ".part";
  // Only the user's own session reads the entry: private like the rest of what the host
  // writes under the configuration folder.
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return std::unexpected(errno_text());
  std::size_t written = 0;
  // write may store fewer bytes than asked or be interrupted, so the loop resumes from `written`
  // until all of `text` is out.
  while (written < text.size()) {
    ssize_t n = write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      Error error = errno_text();
      close(fd);
      unlink(temp.c_str());
      return std::unexpected(error);
    }
    written += static_cast<std::size_t>(n);
  }
  if (fsync(fd) != 0 || close(fd) != 0) {
    Error error = errno_text();
    unlink(temp.c_str());
    return std::unexpected(error);
  }
  // rename replaces the entry in one step: a reader sees either the old entry or the whole new
  // one.
  if (rename(temp.c_str(), path.c_str()) != 0) {
    Error error = errno_text();
    unlink(temp.c_str());
    return std::unexpected(error);
  }
  return {};
}
}  // namespace

Result<bool> XdgAutostart::is_enabled_impl() {
  GKeyFile* file = g_key_file_new();
  GError* error = nullptr;
  if (!g_key_file_load_from_file(file, m_entry_path.c_str(), G_KEY_FILE_NONE, &error)) {
    // A missing file means autostart is off, not an error.
    const bool missing = g_error_matches(error, G_FILE_ERROR, G_FILE_ERROR_NOENT);
    Error text = error->message;
    g_clear_error(&error);
    g_key_file_free(file);
    if (missing) return false;
    return std::unexpected(text);
  }
  // A missing Hidden key reads as FALSE, so an entry without it counts as enabled.
  const bool hidden = g_key_file_get_boolean(file, "Desktop Entry", "Hidden", nullptr) != FALSE;
  g_key_file_free(file);
  return !hidden;
}

Result<void> XdgAutostart::enable_impl() {
  const std::string dir = std::filesystem::path(m_entry_path).parent_path().string();
  // The desktop's folder, shared by every application: made only when missing.
  if (g_mkdir_with_parents(dir.c_str(), 0700) != 0) return std::unexpected(errno_text());
  return write_whole_file(m_entry_path, autostart_entry_text("VarnelTeam", m_executable));
}

Result<void> XdgAutostart::disable_impl() {
  // Removing an entry that is already gone counts as success.
  if (unlink(m_entry_path.c_str()) != 0 && errno != ENOENT) return std::unexpected(errno_text());
  return {};
}

}  // namespace varnel::gtk
