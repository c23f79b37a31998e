// An IPv4 end point (address and port, both in host byte order) as a plain value: what
// the processes keep for a peer such as the core or the log collector. Not for IPv6:
// QNTsockAddr holds either family.
#pragma once

#include <cstdint>
#include <netinet/in.h>

class QNTprint;

class QNTinetAddr {
 public:
  static constexpr uint16_t kNoPort = 65535;

  QNTinetAddr() = default;
  QNTinetAddr(uint32_t hostOrderAddress, uint16_t hostOrderPort)
      : port(hostOrderPort), address(hostOrderAddress) {}

  void set(uint32_t hostOrderAddress, uint16_t hostOrderPort);
  void setPort(uint16_t hostOrderPort, bool clearAddress);
  // Port above 65535: -8587 and nothing changes. A dotted quad is taken as it is, any
  // other name is resolved (-8591 when not found). A null name gives address 0 and 0.
  [[nodiscard]] int setHost(const char* name, uint32_t hostOrderPort);
  // The same without touching the port.
  int setHostName(const char* name);
  // "host" or "host:port". -8592 for a null, empty or ':'-first text; -8587 for a port
  // above 65534; -8591 when the host is not found. Without ":port" the port is kept.
  [[nodiscard]] int setFromText(const char* text);
  // setFromText on a cleared address: the older processes' form, which also leaves
  // address 0 behind a failure.
  int setHostPort(const char* text);

  // Only for an IPv4 record: takes port and address, 1; else 0 and nothing changes.
  int fromSockaddrIn(const sockaddr_in& record);
  void toSockaddrIn(sockaddr_in& record) const;

  void clear();
  bool isNull() const { return address == 0; }
  bool isLoopback() const;
  bool equals(const QNTinetAddr& other) const;
  bool operator==(const QNTinetAddr& other) const { return equals(other); }

  // "a.b.c.d" or "a.b.c.d:port" into buffer (kQNTaddrTextSize bytes) or the
  // per-thread text buffer when buffer is null.
  const char* toText(char* buffer = nullptr, bool withPort = false) const;

  uint16_t port = kNoPort;  // host byte order
  uint32_t address = 0;     // host byte order
};

// The dotted quad, ':' and the port.
QNTprint& operator<<(QNTprint& p, const QNTinetAddr& a);
