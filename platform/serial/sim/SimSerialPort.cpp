#include "platform/serial/sim/SimSerialPort.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "platform/board/Board.h"

namespace platform {
namespace {

// The majors of the Unix 98 pseudo-terminal slaves (UNIX98_PTY_SLAVE_MAJOR and the
// seven after it).
constexpr unsigned kFirstSlaveMajor = 136;
constexpr unsigned kSlaveMajors = 8;

}  // namespace

bool SimSerialPort::isPseudoTerminal(dev_t device) {
  return major(device) >= kFirstSlaveMajor && major(device) < kFirstSlaveMajor + kSlaveMajors;
}

int SimSerialPort::open(std::string_view path) {
  const std::string real = unitPath(path);
  // Looked at before it is opened: opening a real port may already change its lines.
  struct stat before {};
  if (stat(real.c_str(), &before) != 0) return -1;
  if (!S_ISCHR(before.st_mode) || !isPseudoTerminal(before.st_rdev)) {
    errno = ENODEV;
    return -1;
  }
  const int fd = ::open(real.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  // The link may have changed between the look and the open.
  struct stat opened {};
  if (fstat(fd, &opened) != 0 || !S_ISCHR(opened.st_mode) || opened.st_rdev != before.st_rdev) {
    ::close(fd);
    errno = ENODEV;
    return -1;
  }
  return fd;
}

}  // namespace platform
