// An unsigned 32-bit system variable with its own storage and an optional validator.
#pragma once

#include "QNFTlib/sysvar/QNTpvarWord.h"
#include "QNFTlib/sysvar/QNTsvarfUlong.h"

class QNTpvarUlong : public QNTpvarWord<QNTsvarfUlong> {
 public:
  using QNTpvarWord::QNTpvarWord;
};
