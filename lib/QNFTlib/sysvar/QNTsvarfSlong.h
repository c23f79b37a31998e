// The signed 32-bit system variable ('l') without storage of its own: derive and
// implement set and get, or use QNTsvarSlong, which stores the value.
#pragma once

#include <cstdint>

#include "QNFTlib/sysvar/QNTsvarfWord.h"

class QNTsvarfSlong : public QNTsvarfWord<QNTsvarfSlong, int32_t, QNTsvarBase::kTypeSigned> {
 public:
  using QNTsvarfWord::QNTsvarfWord;
};
