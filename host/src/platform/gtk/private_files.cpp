/*
 * Keeps the host's files private to the user: it sets a process-wide creation mask of 077 and
 * makes folders 0700.
 */
#include "private_files.hpp"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace varnel::gtk {

mode_t make_new_files_private() { return umask(077); }

Result<void> make_private_folder(const std::string& path) {
  if (g_mkdir_with_parents(path.c_str(), 0700) != 0) return std::unexpected(Error{std::strerror(errno)});
  // O_NOFOLLOW makes open fail when the last path component is a symbolic link, so the checks
  // below see the real folder.
  const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return std::unexpected(Error{std::strerror(errno)});
  struct stat info{};
  Result<void> result;
  if (fstat(fd, &info) != 0)
    result = std::unexpected(Error{std::strerror(errno)});
  else if (info.st_uid != geteuid())
    result = std::unexpected(Error{"the folder belongs to another user"});
  else if ((info.st_mode & 07777) != 0700 && fchmod(fd, 0700) != 0)
    result = std::unexpected(Error{std::strerror(errno)});
  close(fd);
  return result;
}

}  // namespace varnel::gtk
