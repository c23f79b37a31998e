/*
 * Keeps an IPv4 or IPv6 end point in one union of system records and converts it to and from text,
 * resolver entries and raw records. The family field selects the valid member, and family none is
 * the all-zero state. Address and port are stored in network order, while the setters and getters
 * use host order. Parsing tries IPv6 first and then IPv4, and both paths end in the setters, which
 * clear the whole record before filling it.
 */
#include "QNFTlib/net/QNTsockAddr.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstring>

#include "QNFTlib/net/QNTaddrText.h"
#include "QNFTlib/net/QNTipAddr.h"

namespace {

// IPv4 sorts before IPv6, both before no address.
int familyRank(uint16_t family) {
  if (family == QNTsockAddr::kFamilyIPv4) return 0;
  if (family == QNTsockAddr::kFamilyIPv6) return 1;
  return 2;
}

// memcmp promises only the sign of its result, not its size, so compare() reduces it to -1, 0 or 1
// here.
int sign(int v) { return (v > 0) - (v < 0); }

}  // namespace

void QNTsockAddr::clear() { std::memset(&storage_, 0, sizeof storage_); }

void QNTsockAddr::setInet(const QNTinetAddr& end) {
  clear();
  storage_.in4.sin_family = AF_INET;
  storage_.in4.sin_port = htons(end.port);
  storage_.in4.sin_addr.s_addr = htonl(end.address);
}

void QNTsockAddr::setIPv4(uint32_t hostOrderAddress, uint32_t port) {
  // The old port has to be read before clear() wipes it. It is already in network order and goes
  // back without htons: on an address with port 8080, a port argument of 65536 leaves 8080.
  uint16_t kept = storage_.in4.sin_port;  // same offset in both families
  clear();
  storage_.in4.sin_family = AF_INET;
  storage_.in4.sin_port = port > 65535 ? kept : htons(static_cast<uint16_t>(port));
  storage_.in4.sin_addr.s_addr = htonl(hostOrderAddress);
}

void QNTsockAddr::setIPv6(const uint8_t* bytes16, uint32_t port) {
  uint16_t kept = storage_.in6.sin6_port;
  clear();
  storage_.in6.sin6_family = AF_INET6;
  storage_.in6.sin6_port = port > 65535 ? kept : htons(static_cast<uint16_t>(port));
  // A null pointer leaves the cleared bytes, which is the address "::".
  if (bytes16 != nullptr) std::memcpy(storage_.in6.sin6_addr.s6_addr, bytes16, 16);
}

int QNTsockAddr::setPort(uint32_t port) {
  if (hasFamily()) storage_.in4.sin_port = htons(static_cast<uint16_t>(port));
  return family();
}

int QNTsockAddr::fromText(const char* text, uint32_t port) {
  clear();
  uint8_t v6[16];
  if (QNTip6Addr::parseText(text, v6, nullptr) == 1) {
    setIPv6(v6, port);
    return 1;
  }
  uint32_t v4 = 0;
  if (QNTparseDottedQuad(text, &v4) != 1) return 0;
  setIPv4(v4, port);
  return 1;
}

int QNTsockAddr::fromTextWithPort(const char* text) { return fromTextDefaultPort(text, 0); }

int QNTsockAddr::fromTextDefaultPort(const char* text, uint32_t port) {
  // Tested before clear(), so that a refused port leaves the old address in place.
  if (port > 65535) return 0;
  clear();
  uint8_t v6[16];
  // Carries the default port into the parsers and the port to use out of them.
  uint16_t textPort = static_cast<uint16_t>(port);
  if (QNTip6Addr::parseText(text, v6, &textPort) == 1) {
    setIPv6(v6, textPort);
    return 1;
  }
  uint32_t v4 = 0;
  if (QNTparseIpPort(text, &v4, &textPort) != 1) return 0;
  setIPv4(v4, textPort);
  return 1;
}

int QNTsockAddr::fromAddrinfo(const addrinfo* entry) {
  // The exact length for the family is required, which also bounds the copy below to 28 of the
  // union's 32 bytes.
  if (entry != nullptr && entry->ai_addr != nullptr &&
      ((entry->ai_family == AF_INET && entry->ai_addrlen == sizeof(sockaddr_in)) ||
       (entry->ai_family == AF_INET6 && entry->ai_addrlen == sizeof(sockaddr_in6)))) {
    clear();
    std::memcpy(&storage_, entry->ai_addr, entry->ai_addrlen);
    return 1;
  }
  clear();
  return 0;
}

int QNTsockAddr::fromRaw(const void* record, socklen_t length) {
  if (record == nullptr || (length != sizeof(sockaddr_in) && length != sizeof(sockaddr_in6)))
    return 0;
  // Clearing first leaves zeros behind a 16-byte record that replaces a longer one.
  clear();
  std::memcpy(&storage_, record, length);
  return 1;
}

socklen_t QNTsockAddr::sysLength() const {
  if (family() == kFamilyIPv4) return sizeof(sockaddr_in);
  if (family() == kFamilyIPv6) return sizeof(sockaddr_in6);
  return 0;
}

uint32_t QNTsockAddr::ipv4() const {
  return family() == kFamilyIPv4 ? ntohl(storage_.in4.sin_addr.s_addr) : 0;
}

// The pointer leads into this object's own storage: a later setter changes the bytes, and they end
// with the object.
const uint8_t* QNTsockAddr::ipv6() const {
  return family() == kFamilyIPv6 ? storage_.in6.sin6_addr.s6_addr : nullptr;
}

uint16_t QNTsockAddr::port() const { return hasFamily() ? ntohs(storage_.in4.sin_port) : 0; }

bool QNTsockAddr::isLoopback() const {
  if (family() == kFamilyIPv4) return ipv4() == 0x7F000001u;
  if (family() == kFamilyIPv6) return QNTip6Addr::loopback().equals(toIp6());
  return false;
}

bool QNTsockAddr::isLocalHost() const {
  if (isLoopback()) return true;
  static constexpr uint8_t kMappedLoopback[16] = {0, 0, 0,    0,    0,   0, 0, 0,
                                                  0, 0, 0xFF, 0xFF, 127, 0, 0, 1};
  const uint8_t* bytes = ipv6();
  return bytes != nullptr && std::memcmp(bytes, kMappedLoopback, sizeof kMappedLoopback) == 0;
}

bool QNTsockAddr::sameHost(const QNTsockAddr& other) const {
  // Copies are used so that neither address loses its port. With both ports 0, compare() is left
  // with family and address bytes. Two addresses without a family count as the same host.
  QNTsockAddr a(*this), b(other);
  (void)a.setPort(0);
  (void)b.setPort(0);
  return a.compare(b) == 0;
}

// Two end points on different hosts are different even when their ports agree: the
// address bytes decide after family and port.
int QNTsockAddr::compare(const QNTsockAddr& other) const {
  int byFamily = familyRank(family()) - familyRank(other.family());
  if (byFamily != 0) return sign(byFamily);
  if (!hasFamily()) return 0;
  // The ports are compared as stored, so on a little-endian machine the order is fixed but not
  // numeric: port 256 is read as 1 and sorts before port 1, which is read as 256.
  int byPort =
      static_cast<int>(storage_.in4.sin_port) - static_cast<int>(other.storage_.in4.sin_port);
  if (byPort != 0) return sign(byPort);
  if (family() == kFamilyIPv4)
    return sign(std::memcmp(&storage_.in4.sin_addr, &other.storage_.in4.sin_addr, 4));
  // Flow label and scope id take no part, so addresses that differ only in those are equal.
  return sign(
      std::memcmp(storage_.in6.sin6_addr.s6_addr, other.storage_.in6.sin6_addr.s6_addr, 16));
}

QNTinetAddr QNTsockAddr::toInet() const {
  if (family() != kFamilyIPv4) return QNTinetAddr();
  return QNTinetAddr(ipv4(), port());
}

const char* QNTsockAddr::toText(char* buffer, int flags, const char* textForNone,
                                bool withPort) const {
  if (family() == kFamilyIPv6) {
    return QNTip6Addr::formatText(storage_.in6.sin6_addr.s6_addr, buffer, flags,
                                  withPort ? port() : QNTip6Addr::kNoPort);
  }
  // The buffer stays unwritten in this case, so callers must use the returned pointer.
  if (family() != kFamilyIPv4) return textForNone;
  return toInet().toText(buffer, withPort);
}

// isLoopback() calls this only after its family test, so ipv6() is not null there.
QNTip6Addr QNTsockAddr::toIp6() const {
  QNTip6Addr a;
  a.copyFrom(ipv6());
  return a;
}

// The fresh object has port 0, so a port above 65535 ends as 0 here and in the three functions
// below.
QNTsockAddr QNTsockAddr::anyIPv4(uint32_t port) {
  QNTsockAddr a;
  a.setIPv4(0, port);
  return a;
}

QNTsockAddr QNTsockAddr::anyIPv6(uint32_t port) {
  QNTsockAddr a;
  a.setIPv6(QNTip6Addr().bytes, port);
  return a;
}

QNTsockAddr QNTsockAddr::loopbackIPv4(uint32_t port) {
  QNTsockAddr a;
  a.setIPv4(0x7F000001u, port);
  return a;
}

QNTsockAddr QNTsockAddr::loopbackIPv6(uint32_t port) {
  QNTsockAddr a;
  a.setIPv6(QNTip6Addr::loopback().bytes, port);
  return a;
}
