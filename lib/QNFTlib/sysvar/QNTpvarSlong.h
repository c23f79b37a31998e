// A signed 32-bit system variable with its own storage and an optional validator.
#pragma once

#include "QNFTlib/sysvar/QNTpvarWord.h"
#include "QNFTlib/sysvar/QNTsvarfSlong.h"

class QNTpvarSlong : public QNTpvarWord<QNTsvarfSlong> {
 public:
  using QNTpvarWord::QNTpvarWord;
};
