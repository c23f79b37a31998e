#include "platform/blockdev/sim/SimBlockDevices.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/board/Board.h"

namespace platform {

int SimBlockDevices::open(const std::string& device, bool writable) {
  // A device path that does not resolve under a unit root would be the machine's own.
  if (unitRoot().empty() || device.empty() || device.front() != '/') return -EPERM;
  const std::string image = unitPath(device);
  int fd = ::open(image.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return -errno;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return -EPERM;
  }
  return fd;
}

PartitionReread SimBlockDevices::rereadPartitions(const std::string& device) {
  int fd = open(device, false);
  if (fd < 0) return PartitionReread::cannotOpen;
  close(fd);
  recordAction("blockdev --rereadpt " + device);
  return PartitionReread::done;
}

}  // namespace platform
