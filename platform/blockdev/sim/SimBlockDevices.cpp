#include "platform/blockdev/sim/SimBlockDevices.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/UniqueFd.h"
#include "platform/board/Board.h"

namespace platform {

int SimBlockDevices::open(const std::string& device, bool writable) {
  // A device path that does not resolve under a unit root would be the machine's own.
  if (unitRoot().empty() || device.empty() || device.front() != '/') return -EPERM;
  const std::string image = unitPath(device);
  UniqueFd fd(::open(image.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NOFOLLOW));
  if (!fd) return -errno;
  struct stat st;
  if (fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return -EPERM;
  return fd.release();
}

PartitionReread SimBlockDevices::rereadPartitions(const std::string& device) {
  const UniqueFd fd(open(device, false));
  if (!fd) return PartitionReread::cannotOpen;
  recordAction("blockdev --rereadpt " + device);
  return PartitionReread::done;
}

}  // namespace platform
