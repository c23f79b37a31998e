// A bare IPv4 address as a plain value (host byte order), with the strict dotted-quad
// parsers that every other address type builds on. Not an end point: the port lives
// in QNTinetAddr and QNTsockAddr.
#pragma once

#include <cstdint>

class QNTprint;

// Room that a caller's buffer must have for any address text of this module
// (IPv4, IPv6 with brackets and port, socket addresses).
constexpr int kQNTaddrTextSize = 56;

// Strict dotted quad: four parts 0..255 separated by single dots, nothing after the
// fourth. 1 and the host-order address in out, or 0 with out untouched.
[[nodiscard]] int QNTparseDottedQuad(const char* text, uint32_t* out);

// A dotted quad, optionally followed by ':' and a port 0..65535 ending the text. The
// ':' form is accepted only when outPort is given. Outputs are written only on success.
[[nodiscard]] int QNTparseIpPort(const char* text, uint32_t* outAddr, uint16_t* outPort);

// 10/8, 172.16/12, 192.168/16, 169.254/16 and 127/8, for a host-order address.
bool QNTisPrivateIPv4(uint32_t address);

// Writes "a.b.c.d" of a host-order address into buffer (kQNTaddrTextSize bytes), or
// into the module's per-thread text buffer when buffer is null; returns the text.
const char* QNTipv4ToText(uint32_t address, char* buffer);

class QNTipAddr {
 public:
  QNTipAddr() = default;
  explicit QNTipAddr(uint32_t hostOrder) : address(hostOrder) {}

  // Strict dotted quad; the address is 0 after a failure. 1 or 0.
  int parse(const char* text);
  // Dotted quad with an optional ":port" (see QNTparseIpPort). 1 or 0.
  int parseWithPort(const char* text, uint16_t* outPort);
  // Dotted quad, or else the first IPv4 address the resolver gives for the name.
  // 1 when an address was found, else 0 with the address 0.
  int setFromHost(const char* text);

  bool isPrivate() const { return QNTisPrivateIPv4(address); }
  const char* toText(char* buffer = nullptr) const { return QNTipv4ToText(address, buffer); }

  uint32_t address = 0;  // host byte order
};

QNTprint& operator<<(QNTprint& p, const QNTipAddr& a);
