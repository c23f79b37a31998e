// An IPv6 address (16 bytes in network order) as a plain value, with the text parser
// and formatter that QNTsockAddr uses for its IPv6 family. Not an end point: ports
// appear only in the bracketed text forms.
#pragma once

#include <cstdint>

class QNTprint;

class QNTip6Addr {
 public:
  // formatText flags: bits 0-1 the group format, bit 2 the mixed form with a trailing
  // dotted quad, bit 3 no zero-run compression.
  static constexpr int kLowerHex = 0;
  static constexpr int kUpperHex = 1;
  static constexpr int kLowerHex4 = 2;
  static constexpr int kUpperHex4 = 3;
  static constexpr int kMixed = 4;
  static constexpr int kNoCompression = 8;
  static constexpr int kNoPort = -1;

  QNTip6Addr() = default;

  void clear();
  static QNTip6Addr loopback();
  // Clears, then parses a text without port. 1 or 0.
  int fromText(const char* text);
  // Copies 16 bytes; a null pointer clears.
  void copyFrom(const uint8_t* source);
  bool equals(const QNTip6Addr& other) const;
  bool operator==(const QNTip6Addr& other) const { return equals(other); }
  bool isSet() const;
  // The empty text for the all-zero address, else formatText.
  const char* toText(char* buffer = nullptr, int flags = 0, int port = kNoPort) const;

  // Plain, compressed or mixed text, optionally "[...]:port" (port below 65536).
  // Into buffer (kQNTaddrTextSize bytes) or the per-thread text buffer when null.
  static const char* formatText(const uint8_t* bytes16, char* buffer, int flags, int port);
  // Plain or bracketed text; a port after "]:" only when outPort is given. 1, or 0 with
  // the outputs untouched.
  static int parseText(const char* text, uint8_t* out16, uint16_t* outPort);

  uint8_t bytes[16] = {};  // network order
};

// "<noAddress>" for the all-zero address, else the text with flags 0 and no port.
QNTprint& operator<<(QNTprint& p, const QNTip6Addr& a);
