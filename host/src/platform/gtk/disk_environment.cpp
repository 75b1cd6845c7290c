/*
 * POSIX and GLib versions of the disk and environment queries: free space from statvfs, variables
 * from getenv, the host name from gethostname and the configuration folder from GLib.
 */
#include "gtk_platform.hpp"

#include <glib.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace varnel::gtk {

Result<std::uint64_t> StatvfsDisk::free_bytes_impl(const std::filesystem::path& path) {
  struct statvfs info{};
  if (statvfs(path.c_str(), &info) != 0) return std::unexpected(Error{std::strerror(errno)});
  // f_bavail counts the blocks open to unprivileged users, in units of f_frsize. For example, 1000
  // blocks of 4096 bytes give 4,096,000 bytes.
  return static_cast<std::uint64_t>(info.f_bavail) * static_cast<std::uint64_t>(info.f_frsize);
}

std::optional<std::string> PosixEnvironment::variable_impl(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::optional<std::string> PosixEnvironment::host_name_impl() {
  char name[HOST_NAME_MAX + 1] = {};
  // The buffer starts zero-filled and one byte is held back, so the name stays terminated even if
  // it is cut short. An empty name counts as none.
  if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return std::nullopt;
  return std::string(name);
}

Result<std::filesystem::path> PosixEnvironment::user_config_dir_impl() {
  // Honours XDG_CONFIG_HOME, else ~/.config.
  const char* dir = g_get_user_config_dir();
  // An empty path is treated like an unknown one.
  if (dir == nullptr || *dir == '\0')
    return std::unexpected(Error{"the user configuration folder is unknown"});
  return std::filesystem::path(dir);
}

}  // namespace varnel::gtk
