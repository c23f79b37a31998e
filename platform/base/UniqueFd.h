// One owned file descriptor: closed when the owner goes, moved but never copied.
//
// For descriptors a function or class opens and closes itself (pipes, sockets, device
// files). Not for descriptors handed over by callers, which stay theirs, nor for the
// standard three.
#pragma once

#include <cerrno>
#include <cstddef>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace platform {

class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { reset(); }

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  explicit operator bool() const { return valid(); }

  // Gives the descriptor up without closing it.
  [[nodiscard]] int release() { return std::exchange(fd_, -1); }

  // Closes the descriptor held (if any) and takes fd instead.
  void reset(int fd = -1) {
    // A failed close still releases the descriptor; there is nothing to retry. errno
    // stays what the caller's last call left, so an early return can still report it.
    if (fd_ >= 0) {
      const int error = errno;
      (void)::close(fd_);
      errno = error;
    }
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

// Opens a pipe whose two ends are close-on-exec; false (errno set) when it fails.
[[nodiscard]] inline bool openPipe(UniqueFd& readEnd, UniqueFd& writeEnd, int flags = 0) {
  int ends[2];
  if (::pipe2(ends, flags | O_CLOEXEC) != 0) return false;
  readEnd.reset(ends[0]);
  writeEnd.reset(ends[1]);
  return true;
}

// Writes all size bytes to fd, again after a signal and after a short write; false
// (errno set, or 0 when the descriptor took no more) when it cannot.
[[nodiscard]] inline bool writeAll(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace platform
