/*
 * Formats an IPv4 address into the next buffer of a static ring, so the caller has nothing to
 * free.
 */
#include "app/telephony/base/IpText.h"

#include <arpa/inet.h>
#include <cstdio>
#include <netinet/in.h>

namespace {
constexpr int kBuffers = 64;
constexpr int kBufferSize = 128;
char gBuffers[kBuffers][kBufferSize];
int gNext = 0;
}  // namespace

const char* ipText(uint32_t addr) {
  gNext = (gNext + 1) % kBuffers;
  in_addr a{};
  // inet_ntop expects network byte order, hence the conversion.
  a.s_addr = htonl(addr);
  char* out = gBuffers[gNext];
  // inet_ntoa's text, written straight into the buffer.
  if (inet_ntop(AF_INET, &a, out, kBufferSize) == nullptr)
    std::snprintf(out, kBufferSize, "0.0.0.0");
  return out;
}
