// A signed 32-bit system variable with its own storage.
#pragma once

#include "QNFTlib/sysvar/QNTsvarWord.h"
#include "QNFTlib/sysvar/QNTsvarfSlong.h"

class QNTsvarSlong : public QNTsvarWord<QNTsvarfSlong> {
 public:
  using QNTsvarWord::QNTsvarWord;
};
