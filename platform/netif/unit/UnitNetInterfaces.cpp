/*
 * Reads the MTU through the shared query and changes it by ioctl on a short-lived datagram socket.
 */
#include "platform/netif/unit/UnitNetInterfaces.h"

#include <cerrno>
#include <cstring>
#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/base/UniqueFd.h"

namespace platform {

int UnitNetInterfaces::mtu(const std::string& name) { return queryInterfaceMtu(name); }

int UnitNetInterfaces::setMtu(const std::string& name, int mtu) {
  if (!isValidInterfaceName(name)) return -EINVAL;
  const UniqueFd fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  if (!fd) return -errno;
  ifreq request{};
  // The copy brings no terminator: the zeroed request supplies it, so the name must be shorter
  // than ifr_name.
  std::memcpy(request.ifr_name, name.data(), name.size());
  request.ifr_mtu = mtu;
  return ::ioctl(fd.get(), SIOCSIFMTU, &request) < 0 ? -errno : 0;
}

}  // namespace platform
