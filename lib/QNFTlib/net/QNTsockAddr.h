// A socket address of either family (IPv4 or IPv6, or none) as a plain value: what
// the socket classes take and give, held in the system's own record so it can be
// handed to the socket calls directly. Not a host name: resolution happens before.
#pragma once

#include <cstdint>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "QNFTlib/net/QNTinetAddr.h"
#include "QNFTlib/net/QNTip6Addr.h"

class QNTprint;

class QNTsockAddr {
 public:
  static constexpr uint16_t kFamilyNone = 0;
  static constexpr uint16_t kFamilyIPv4 = AF_INET;
  static constexpr uint16_t kFamilyIPv6 = AF_INET6;
  // What a system call that fills an address (recvfrom, accept, getpeername) is offered.
  static constexpr socklen_t kSysRecordSize = 30;

  QNTsockAddr() { clear(); }

  void clear();
  void setInet(const QNTinetAddr& end);
  // Port arguments are host order; a port above 65535 keeps the current port.
  void setIPv4(uint32_t hostOrderAddress, uint32_t port);
  void setIPv6(const uint8_t* bytes16, uint32_t port);
  // Only for IPv4 and IPv6; returns the family.
  int setPort(uint32_t port);

  // IPv6 text without port, else a strict dotted quad. 1, or 0 with the address cleared.
  int fromText(const char* text, uint32_t port);
  // "[v6]:port", "v6", "a.b.c.d:port" or "a.b.c.d"; the port only from the text (0
  // when absent). 1 or 0.
  int fromTextWithPort(const char* text);
  // As fromTextWithPort, but the given port unless the text names one. A port above
  // 65535: 0 and nothing changes.
  int fromTextDefaultPort(const char* text, uint32_t port);
  // An IPv4 or IPv6 resolver entry: 1; other families: cleared, 0.
  int fromAddrinfo(const addrinfo* entry);
  // A system record of 16 or 28 bytes: 1; else 0 and nothing changes.
  int fromRaw(const void* record, socklen_t length);
  void copy(const QNTsockAddr& other) { storage_ = other.storage_; }

  uint16_t family() const { return storage_.sa.sa_family; }
  bool hasFamily() const { return family() == kFamilyIPv4 || family() == kFamilyIPv6; }
  // 16, 28 or 0 by family: the length to pass with sys().
  socklen_t sysLength() const;
  const sockaddr* sys() const { return &storage_.sa; }
  // For system calls that fill the record; offer kSysRecordSize bytes.
  sockaddr* sysBuffer() { return &storage_.sa; }

  uint32_t ipv4() const;        // host order, 0 for other families
  const uint8_t* ipv6() const;  // the 16 bytes for IPv6, else null
  uint16_t port() const;        // host order
  bool isLoopback() const;      // 127.0.0.1 or ::1
  // 127.0.0.1, ::1 or 127.0.0.1 as an IPv4 peer of a dual-stack socket (::ffff:127.0.0.1).
  bool isLocalHost() const;
  // The same family and address bytes, whatever the ports.
  bool sameHost(const QNTsockAddr& other) const;
  // By family (IPv4, IPv6, none), then by the stored port, then by the address bytes.
  // -1, 0 or 1.
  int compare(const QNTsockAddr& other) const;
  bool operator==(const QNTsockAddr& other) const { return compare(other) == 0; }
  QNTinetAddr toInet() const;
  // The dotted quad or IPv6 text (with flags), with the port when asked; textForNone
  // itself for family none.
  const char* toText(char* buffer = nullptr, int flags = 0, const char* textForNone = "",
                     bool withPort = true) const;

  static QNTsockAddr anyIPv4(uint32_t port);
  static QNTsockAddr anyIPv6(uint32_t port);
  static QNTsockAddr loopbackIPv4(uint32_t port);
  static QNTsockAddr loopbackIPv6(uint32_t port);

 private:
  QNTip6Addr toIp6() const;

  union Storage {
    sockaddr sa;
    sockaddr_in in4;
    sockaddr_in6 in6;
    uint8_t raw[32];
  };
  static_assert(sizeof(sockaddr_in) == 16 && sizeof(sockaddr_in6) == 28);
  static_assert(sizeof(Storage) >= kSysRecordSize);

  Storage storage_;
};

// IPv4 "a.b.c.d:port", IPv6 "[text]:port", family none "<noAddress>".
QNTprint& operator<<(QNTprint& p, const QNTsockAddr& a);
