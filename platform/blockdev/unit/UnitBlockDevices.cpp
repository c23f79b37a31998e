/*
 * Opens block devices directly and asks the kernel to re-read a partition table; the descriptor
 * from open() belongs to the caller.
 */
#include "platform/blockdev/unit/UnitBlockDevices.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/base/UniqueFd.h"

namespace platform {

int UnitBlockDevices::open(const std::string& device, bool writable) {
  int fd = ::open(device.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC);
  // A missing device gives -ENOENT, so callers test the sign and need not consult errno.
  return fd < 0 ? -errno : fd;
}

PartitionReread UnitBlockDevices::rereadPartitions(const std::string& device) {
  UniqueFd fd(::open(device.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return PartitionReread::cannotOpen;
  int rc = ioctl(fd.get(), BLKRRPART, 0);
  return rc == 0 ? PartitionReread::done : PartitionReread::refused;
}

}  // namespace platform
