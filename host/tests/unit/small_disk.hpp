#pragma once
// A real, small file system for full-disk tests: a tmpfs mounted on a scratch folder.
// Mounting needs root. Without it a full-disk test skips, except under `make test`
// (VT_REQUIRE_ALL=1), where a silent skip would hide the one check that uses real bytes.
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

namespace varnel::testing {

inline bool every_test_required() {
  const char* value = std::getenv("VT_REQUIRE_ALL");
  return value != nullptr && std::string_view(value) == "1";
}

class SmallDisk {
public:
  SmallDisk(const std::filesystem::path& at, std::uint64_t bytes) : m_path(at) {
    std::filesystem::create_directories(at);
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
    if (::mount("tmpfs", at.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0)
      m_mounted = true;
    else
      m_why = "cannot mount a small tmpfs for the full-disk test (it needs root): " +
              std::string(std::strerror(errno));
  }
  ~SmallDisk() {
    if (m_mounted) ::umount2(m_path.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  [[nodiscard]] bool mounted() const { return m_mounted; }
  [[nodiscard]] const std::string& why() const { return m_why; }
  [[nodiscard]] const std::filesystem::path& path() const { return m_path; }

  [[nodiscard]] std::uint64_t free_bytes() const {
    struct statvfs st{};
    if (::statvfs(m_path.c_str(), &st) != 0) return 0;
    return static_cast<std::uint64_t>(st.f_bavail) * st.f_frsize;
  }

  // Writes one file until the disk refuses another byte.
  void fill(const std::string& name) const {
    const int fd = ::open((m_path / name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return;
    const std::string block(4096, 'f');
    while (::write(fd, block.data(), block.size()) > 0) {}
    ::close(fd);
  }

private:
  std::filesystem::path m_path;
  bool m_mounted = false;
  std::string m_why;
};

}  // namespace varnel::testing
