#include "QNFTlib/hub/QNFipv4Text.h"

#include <cstdio>

const char* QNFipv4Text(const uint32_t* address) {
  static char text[16];
  const uint32_t a = *address;
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", a >> 24, (a >> 16) & 0xFF, (a >> 8) & 0xFF,
                a & 0xFF);
  return text;
}
