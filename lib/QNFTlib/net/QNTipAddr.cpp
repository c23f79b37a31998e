/*
 * Parses and prints bare IPv4 addresses in host byte order. Both parsers share readQuad(), which
 * reports where the fourth part ended and leaves it to them to decide what may follow. The class
 * methods reset address before parsing or resolving, because the parsers do not write on failure.
 */
#include "QNFTlib/net/QNTipAddr.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "QNFTlib/net/QNTaddrText.h"
#include "QNFTlib/net/QNTresolveHost.h"

namespace {

// One part of a dotted quad as strtol reads it (leading blanks and a sign admitted);
// the end of the part, or null when it is empty or outside 0..255.
const char* readPart(const char* p, uint32_t* value) {
  char* end = nullptr;
  // strtol sets errno on overflow but does not reset it, so an old error would otherwise reject a
  // good part. Base 10 makes "010" ten, not eight.
  errno = 0;
  long v = std::strtol(p, &end, 10);
  if (end == p || errno != 0 || v < 0 || v > 255) return nullptr;
  *value = static_cast<uint32_t>(v);
  return end;
}

// The four parts; the end of the fourth, or null.
const char* readQuad(const char* text, uint32_t* address) {
  if (text == nullptr || *text == '\0') return nullptr;
  uint32_t result = 0;
  const char* p = text;
  for (int i = 0; i < 4; ++i) {
    uint32_t part = 0;
    p = readPart(p, &part);
    if (p == nullptr) return nullptr;
    result = (result << 8) | part;
    if (i < 3) {
      if (*p != '.' || p[1] == '\0') return nullptr;
      ++p;
    }
  }
  *address = result;
  return p;
}

}  // namespace

int QNTparseDottedQuad(const char* text, uint32_t* out) {
  uint32_t address = 0;
  const char* end = readQuad(text, &address);
  if (end == nullptr || *end != '\0') return 0;
  *out = address;
  return 1;
}

int QNTparseIpPort(const char* text, uint32_t* outAddr, uint16_t* outPort) {
  uint32_t address = 0;
  const char* end = readQuad(text, &address);
  if (end == nullptr) return 0;
  if (*end == ':') {
    uint16_t port = 0;
    // Without a port in the text, outPort is left as it was, so a caller can preset a default
    // there.
    if (outPort == nullptr || !QNNaddrText::readPort(end + 1, &port)) return 0;
    *outPort = port;
  } else if (*end != '\0') {
    return 0;
  }
  *outAddr = address;
  return 1;
}

bool QNTisPrivateIPv4(uint32_t a) {
  return (a >> 24) == 10 || (a >> 20) == 0xAC1 || (a >> 16) == 0xC0A8 || (a >> 16) == 0xA9FE ||
         (a >> 24) == 127;
}

const char* QNTipv4ToText(uint32_t a, char* buffer) {
  char* out = QNNaddrText::target(buffer);
  std::snprintf(out, QNNaddrText::kSize, "%u.%u.%u.%u", a >> 24, (a >> 16) & 0xFFu,
                (a >> 8) & 0xFFu, a & 0xFFu);
  return out;
}

int QNTipAddr::parse(const char* text) {
  address = 0;
  return QNTparseDottedQuad(text, &address);
}

int QNTipAddr::parseWithPort(const char* text, uint16_t* outPort) {
  address = 0;
  return QNTparseIpPort(text, &address, outPort);
}

int QNTipAddr::setFromHost(const char* text) {
  address = 0;
  if (text == nullptr) return 0;
  uint32_t found = 0;
  // The resolver reports success as 0, the opposite of this class's 1.
  if (QNThostToIPv4(text, &found) != 0) return 0;
  address = found;
  return 1;
}
