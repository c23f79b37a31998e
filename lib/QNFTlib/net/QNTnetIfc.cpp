/*
 * Reads and changes the settings of a named interface through ioctl-style requests on an ifreq
 * record. The record is zeroed and named first, then given its argument, sent through control_,
 * and read back for the answer. Single requests go through request(), which opens a socket for
 * that one call. A restart instead keeps one socket for its whole sequence of flag requests.
 */
#include "QNFTlib/net/QNTnetIfc.h"

#include <cstring>
#include <linux/ethtool.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "QNFTlib/net/QNTnetErrors.h"
#include "platform/base/UniqueFd.h"
#include "platform/netif/NetControl.h"

QNTnetIfc::QNTnetIfc() : control_(&platform::netControl()) {}

bool QNTnetIfc::fillName(ifreq& record, const char* name) {
  std::memset(&record, 0, sizeof record);
  if (name == nullptr || name[0] == '\0') return false;
  const size_t length = strnlen(name, IFNAMSIZ);
  // A length of IFNAMSIZ leaves no room for the terminator. Such a name is refused, since a
  // shortened one could match a different interface. For shorter names the zeroed record supplies
  // the terminator.
  if (length >= IFNAMSIZ) return false;
  std::memcpy(record.ifr_name, name, length);
  return true;
}

int QNTnetIfc::request(unsigned long code, ifreq& record) {
  const platform::UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  // This code lies far outside the errno range, so callers can tell a missing socket from a failed
  // request.
  if (!fd) return kNoSocket;
  return control_->request(fd.get(), code, record);
}

int QNTnetIfc::setAddress(unsigned long code, const char* name, uint32_t hostOrder) {
  ifreq record;
  if (!fillName(record, name)) return QNNnetError::kBadArgument;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(hostOrder);
  std::memcpy(&record.ifr_addr, &address, sizeof address);
  int result = request(code, record);
  if (result == kNoSocket) return QNNnetError::kSocketFailed;
  return result < 0 ? QNNnetError::kInterfaceAddrFailed : 0;
}

int QNTnetIfc::setAddr(const char* name, uint32_t hostOrderAddress) {
  return setAddress(SIOCSIFADDR, name, hostOrderAddress);
}

int QNTnetIfc::setNetmask(const char* name, uint32_t hostOrderMask) {
  return setAddress(SIOCSIFNETMASK, name, hostOrderMask);
}

uint32_t QNTnetIfc::getAddress(unsigned long code, const char* name) {
  ifreq record;
  if (!fillName(record, name)) return 0;
  record.ifr_addr.sa_family = AF_INET;
  if (request(code, record) != 0) return 0;
  sockaddr_in address;
  std::memcpy(&address, &record.ifr_addr, sizeof address);
  return ntohl(address.sin_addr.s_addr);
}

uint32_t QNTnetIfc::getAddr(const char* name) { return getAddress(SIOCGIFADDR, name); }

uint32_t QNTnetIfc::getNetmask(const char* name) { return getAddress(SIOCGIFNETMASK, name); }

uint64_t QNTnetIfc::getMac(const char* name) {
  ifreq record;
  if (!fillName(record, name) || request(SIOCGIFHWADDR, record) != 0) return 0;
  uint64_t value = 0;
  // Running from byte 5 down leaves byte 0 lowest: 00 1A 2B 3C 4D 5E becomes 0x5E4D3C2B1A00. The
  // cast to uint8_t keeps a byte of 0x80 or more from being sign-extended over the bytes already
  // gathered.
  for (int i = 5; i >= 0; --i)
    value = value << 8 | static_cast<uint8_t>(record.ifr_hwaddr.sa_data[i]);
  return value;
}

int QNTnetIfc::linkUp(const char* name) {
  ifreq record;
  if (!fillName(record, name)) return -1;
  ethtool_value link{};
  link.cmd = ETHTOOL_GLINK;
  // The answer comes back through this pointer, so link must stay alive until the request has
  // returned.
  record.ifr_data = reinterpret_cast<char*>(&link);
  int result = request(SIOCETHTOOL, record);
  if (result == kNoSocket) return -2;
  if (result < 0) return -3;
  return link.data != 0 ? 1 : 0;
}

int QNTnetIfc::restart(const char* name) {
  ifreq record;
  if (!fillName(record, name)) return -1;
  const platform::UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd) return -2;
  return cycle(fd.get(), record);
}

int QNTnetIfc::cycle(int fd, ifreq& record) {
  if (control_->request(fd, SIOCGIFFLAGS, record) < 0) return -3;
  // SIOCSIFFLAGS replaces the whole flag word, so both writes start from the saved one. With
  // 0x1043 read, 0x1042 takes the interface down and 0x1043 brings it up with its other flags
  // unchanged.
  const short flags = record.ifr_flags;
  record.ifr_flags = static_cast<short>(flags & ~IFF_UP);
  if (control_->request(fd, SIOCSIFFLAGS, record) < 0) return -4;
  record.ifr_flags = static_cast<short>(flags | IFF_UP);
  // A failure at this step leaves the interface down.
  if (control_->request(fd, SIOCSIFFLAGS, record) < 0) return -5;
  // There is no wait before this read, so a link that needs time to come back is reported as 0.
  if (control_->request(fd, SIOCGIFFLAGS, record) < 0) return -6;
  return (record.ifr_flags & IFF_RUNNING) != 0 ? 1 : 0;
}
