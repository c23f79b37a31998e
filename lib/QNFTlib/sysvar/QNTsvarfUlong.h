// The unsigned 32-bit system variable ('u') without storage of its own: derive and
// implement set and get, or use QNTsvarUlong, which stores the value.
#pragma once

#include <cstdint>

#include "QNFTlib/sysvar/QNTsvarfWord.h"

class QNTsvarfUlong : public QNTsvarfWord<QNTsvarfUlong, uint32_t, QNTsvarBase::kTypeUnsigned> {
 public:
  using QNTsvarfWord::QNTsvarfWord;
};
