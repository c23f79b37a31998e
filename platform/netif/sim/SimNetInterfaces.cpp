/*
 * Answers MTU queries from the real interface, but only records a change, once the name has passed
 * the validity check.
 */
#include "platform/netif/sim/SimNetInterfaces.h"

#include <cerrno>

#include "platform/board/Board.h"

namespace platform {

int SimNetInterfaces::mtu(const std::string& name) { return queryInterfaceMtu(name); }

int SimNetInterfaces::setMtu(const std::string& name, int mtu) {
  if (!isValidInterfaceName(name)) return -EINVAL;
  recordAction("ifmtu " + name + " " + std::to_string(mtu));
  return 0;
}

}  // namespace platform
