// A block system variable of a size fixed by its type (the unit uses N = 8 for the
// parallel-port function tables).
#pragma once

#include <cstdint>

#include "QNFTlib/sysvar/QNTsvarBlock.h"

template <int32_t N>
class QNTsvarBlockN : public QNTsvarBlock {
 public:
  QNTsvarBlockN(int32_t id, const char* name, const uint8_t* initial = nullptr)
      : QNTsvarBlock(initial, N, id, name) {}
};
