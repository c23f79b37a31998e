#include "platform/blockdev/unit/UnitBlockDevices.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

int UnitBlockDevices::open(const std::string& device, bool writable) {
  int fd = ::open(device.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC);
  return fd < 0 ? -errno : fd;
}

PartitionReread UnitBlockDevices::rereadPartitions(const std::string& device) {
  int fd = ::open(device.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return PartitionReread::cannotOpen;
  int rc = ioctl(fd, BLKRRPART, 0);
  close(fd);
  return rc == 0 ? PartitionReread::done : PartitionReread::refused;
}

}  // namespace platform
