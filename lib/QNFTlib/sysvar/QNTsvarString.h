// A text system variable with its own storage, initially empty.
#pragma once

#include <cstdint>

#include "QNFTlib/sysvar/QNTsvarfString.h"

class QNTsvarString : public QNTsvarfString {
 public:
  QNTsvarString(int32_t id, const char* name) : QNTsvarfString(id, name) {}

  // Compares byte-wise; a different text is copied and noted as a change.
  int set(const QNTastr& value) override;
  // A shared copy.
  QNTastr get() const override { return value_; }

 private:
  QNTastr value_;
};
