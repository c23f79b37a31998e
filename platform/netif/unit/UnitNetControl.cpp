/*
 * Passes each request to ioctl and reduces the outcome to 0 or -errno.
 */
#include "platform/netif/unit/UnitNetControl.h"

#include <cerrno>
#include <sys/ioctl.h>

namespace platform {

int UnitNetControl::request(int fd, unsigned long code, ifreq& record) {
  return ::ioctl(fd, code, &record) < 0 ? -errno : 0;
}

}  // namespace platform
