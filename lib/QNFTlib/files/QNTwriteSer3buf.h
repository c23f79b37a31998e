// A Serial3 writer that appends to a caller-owned byte array (which must outlive it),
// for records that travel in memory or go to a file in one safe replacement. Not the
// owner of the array.
#pragma once

#include "QNFTlib/files/QNTwriteSerial3.h"

class QNTbyteArray;

class QNTwriteSer3buf : public QNTwriteSerial3 {
 public:
  explicit QNTwriteSer3buf(QNTbyteArray& target) : target_(&target) {}

  // Appends the bytes; always 0.
  int write(int n, const void* data) override;

 private:
  QNTbyteArray* target_;
};
