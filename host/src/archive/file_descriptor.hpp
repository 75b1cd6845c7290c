/*
 * Owns one file descriptor: it moves but never copies, and closes a non-negative descriptor on
 * reset, on reassignment and on destruction; -1 means nothing is held.
 */
#pragma once
// An owned file descriptor, closed when it goes.
#include <unistd.h>

#include <utility>

namespace varnel {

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
  // Hands the descriptor to the caller without closing it; this object then holds -1.
  [[nodiscard]] int release() { return std::exchange(m_fd, -1); }

private:
  int m_fd;
};

}  // namespace varnel
