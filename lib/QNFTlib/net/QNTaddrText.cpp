/*
 * Supplies the address conversions with an output buffer and strict readers for single characters
 * and ports.
 */
#include "QNFTlib/net/QNTaddrText.h"

#include <cerrno>
#include <cstdlib>

namespace QNNaddrText {

char* target(char* buffer) {
  thread_local char shared[kSize];
  return buffer != nullptr ? buffer : shared;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool readPort(const char* p, uint16_t* port) {
  // strtol would accept leading blanks and a sign, so the first character must be a digit: "80"
  // passes, "+80" and "80x" do not.
  if (*p < '0' || *p > '9') return false;
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(p, &end, 10);
  if (errno != 0 || *end != '\0' || v > 65535) return false;
  *port = static_cast<uint16_t>(v);
  return true;
}

}  // namespace QNNaddrText
