/*
 * Takes a snapshot of the system's interface addresses and searches it by interface name and
 * family. refresh() fetches the list and wraps each element in an IFI, which merely points into
 * it; the lookups then walk these entries in list order. The static forms do both steps on a
 * temporary object. Before the first refresh() the lookups find nothing.
 */
#include "QNFTlib/net/QNTlxIfcAddrs.h"

#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>

const char* QNTlxIfcAddrs::IFI::name() const {
  return element_ != nullptr && element_->ifa_name != nullptr ? element_->ifa_name : "";
}

bool QNTlxIfcAddrs::IFI::isIPv4() const {
  // The system may list an interface without an address, so ifa_addr can be null.
  return element_ != nullptr && element_->ifa_addr != nullptr &&
         element_->ifa_addr->sa_family == AF_INET;
}

bool QNTlxIfcAddrs::IFI::isIPv6() const {
  return element_ != nullptr && element_->ifa_addr != nullptr &&
         element_->ifa_addr->sa_family == AF_INET6;
}

QNTsockAddr QNTlxIfcAddrs::IFI::sockAddr() const {
  QNTsockAddr address;
  if (isIPv4()) address.fromRaw(element_->ifa_addr, sizeof(sockaddr_in));
  if (isIPv6()) address.fromRaw(element_->ifa_addr, sizeof(sockaddr_in6));
  // Only an address is meant here, so no port from the record is passed on.
  address.setPort(0);
  return address;
}

bool QNTlxIfcAddrs::IFI::matches(const char* name) const {
  return name == nullptr || name[0] == '\0' || std::strcmp(this->name(), name) == 0;
}

int QNTlxIfcAddrs::IFI::getSockAddr(QNTsockAddr& out, const char* name) const {
  if (!(isIPv4() || isIPv6()) || !matches(name)) return 0;
  out = sockAddr();
  return 1;
}

int QNTlxIfcAddrs::IFI::getIPv4(uint32_t& out, const char* name) const {
  if (!isIPv4() || !matches(name)) return 0;
  out = sockAddr().ipv4();
  return 1;
}

int QNTlxIfcAddrs::IFI::getIPv6(uint8_t (&out)[16], const char* name) const {
  if (!isIPv6() || !matches(name)) return 0;
  // The temporary from sockAddr() lives until the end of this statement, long enough for the copy.
  std::memcpy(out, sockAddr().ipv6(), sizeof out);
  return 1;
}

QNTlxIfcAddrs::~QNTlxIfcAddrs() { release(); }

void QNTlxIfcAddrs::release() {
  // The entries go before the list because they point into its memory.
  entries_ = QNTvector2<IFI>();
  if (list_ != nullptr) ::freeifaddrs(list_);
  list_ = nullptr;
}

int QNTlxIfcAddrs::refresh() {
  release();
  if (::getifaddrs(&list_) != 0) {
    // After a failure the pointer's content cannot be relied on, and release() would otherwise
    // pass it to freeifaddrs.
    list_ = nullptr;
    return 0;
  }
  for (const ifaddrs* element = list_; element != nullptr; element = element->ifa_next)
    entries_.add(IFI(element));
  return 1;
}

uint32_t QNTlxIfcAddrs::ipv4Addr(const char* name) const {
  uint32_t address = 0;
  for (int i = 0; i < entries_.count(); ++i) {
    // getIPv4() writes only on a match. An interface has one element per address, so the first one
    // in the list wins.
    if (entries_.at(i)->getIPv4(address, name)) return address;
  }
  return 0;
}

QNTip6Addr QNTlxIfcAddrs::ip6Addr(const char* name) const {
  QNTip6Addr address;
  for (int i = 0; i < entries_.count(); ++i) {
    if (entries_.at(i)->getIPv6(address.bytes, name)) return address;
  }
  return address;
}

uint32_t QNTlxIfcAddrs::ip4AddrOf(const char* name) {
  // Without this guard an empty name would match any interface in matches().
  if (name == nullptr || name[0] == '\0') return 0;
  QNTlxIfcAddrs addresses;
  // The result need not be checked: a failed refresh leaves no entries, and the lookup then gives
  // 0.
  addresses.refresh();
  return addresses.ipv4Addr(name);
}

QNTip6Addr QNTlxIfcAddrs::ip6AddrOf(const char* name) {
  // The same guard as in ip4AddrOf(), here with the zero address as the answer.
  if (name == nullptr || name[0] == '\0') return QNTip6Addr();
  QNTlxIfcAddrs addresses;
  addresses.refresh();
  return addresses.ip6Addr(name);
}
