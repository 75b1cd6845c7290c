/*
 * Returns the folder that will hold the single-instance socket. It tries XDG_RUNTIME_DIR first and
 * falls back to a per-uid folder under /tmp, and either choice must pass the same private-folder
 * check.
 */
#include "instance_socket.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace varnel::gtk {

namespace {
Result<void> check_private_dir(const std::string& dir) {
  struct stat info{};
  if (lstat(dir.c_str(), &info) != 0) return std::unexpected(Error{dir + ": " + std::strerror(errno)});
  // lstat does not follow links, so a symbolic link at this path fails here as "not a folder".
  if (!S_ISDIR(info.st_mode)) return std::unexpected(Error{dir + " is not a folder"});
  if (info.st_uid != getuid()) return std::unexpected(Error{dir + " belongs to another user"});
  if ((info.st_mode & 077) != 0) return std::unexpected(Error{dir + " is open to other users"});
  return {};
}
}  // namespace

Result<std::string> instance_dir() {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime == '/') {
    // A runtime folder that fails the check is not an error: the /tmp fallback is tried instead.
    if (check_private_dir(runtime)) return std::string(runtime);
  }
  std::string dir = "/tmp/varnelteam-" + std::to_string(getuid());
  // EEXIST is accepted because an earlier run may have made the folder, and the check below then
  // decides whether it can be used.
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
    return std::unexpected(Error{dir + ": " + std::strerror(errno)});
  if (auto ok = check_private_dir(dir); !ok) return std::unexpected(ok.error());
  return dir;
}

}  // namespace varnel::gtk
