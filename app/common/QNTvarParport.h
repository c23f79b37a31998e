// A web-process block variable of the 8-byte parallel-port function tables: byte n-1
// holds the function of bit n (1..8). Text form 16 upper-case hex digits; on the wire
// the length 8 and the bytes.
#pragma once

#include <cstdint>

#include "QNFTlib/sysvar/QNTsvarBlockN.h"

class QNTvarParport : public QNTsvarBlockN<8> {
 public:
  static constexpr int32_t kBytes = 8;

  // initial: 8 bytes, or null for all 0.
  QNTvarParport(const uint8_t* initial, int32_t id, const char* name)
      : QNTsvarBlockN(id, name, initial) {}
};
