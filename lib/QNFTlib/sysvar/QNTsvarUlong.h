// An unsigned 32-bit system variable with its own storage.
#pragma once

#include "QNFTlib/sysvar/QNTsvarWord.h"
#include "QNFTlib/sysvar/QNTsvarfUlong.h"

class QNTsvarUlong : public QNTsvarWord<QNTsvarfUlong> {
 public:
  using QNTsvarWord::QNTsvarWord;
};
