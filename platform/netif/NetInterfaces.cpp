/*
 * Selects the interface implementation by board and holds the name check and MTU query that both
 * can use. The query validates the name before copying it into the kernel's fixed-size record.
 */
#include "platform/netif/NetInterfaces.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/base/UniqueFd.h"
#include "platform/board/Board.h"
#include "platform/netif/sim/SimNetInterfaces.h"
#include "platform/netif/unit/UnitNetInterfaces.h"

namespace platform {

NetInterfaces& netInterfaces() {
  static UnitNetInterfaces unitInterfaces;
  static SimNetInterfaces simInterfaces;
  if (board() == Board::unit) return unitInterfaces;
  return simInterfaces;
}

bool isValidInterfaceName(const std::string& name) {
  // IFNAMSIZ counts the terminating null, so a name of exactly that length is too long.
  if (name.empty() || name.size() >= IFNAMSIZ || name == "." || name == "..") return false;
  // unsigned char keeps bytes above 0x7F from reaching isspace as negative values.
  for (unsigned char c : name)
    if (c == '/' || c == ':' || std::isspace(c) || c < 0x20 || c >= 0x7F) return false;
  return true;
}

int queryInterfaceMtu(const std::string& name) {
  if (!isValidInterfaceName(name)) return -EINVAL;
  const UniqueFd fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  if (!fd) return -errno;
  ifreq request{};
  // The record was zeroed, so the name stays null-terminated.
  std::memcpy(request.ifr_name, name.data(), name.size());
  return ::ioctl(fd.get(), SIOCGIFMTU, &request) < 0 ? -errno : request.ifr_mtu;
}

}  // namespace platform
