// A manipulator that prints a byte vector: each byte between a prefix and a separator
// (the separator follows the last byte too), two hexadecimal digits per byte unless a
// radix is set. Not a hex dump with offsets and characters.
#pragma once

#include <cstdint>

#include "QNFTlib/print/QNTmodifier.h"

class QNTvecPrt : public QNTmodifier {
 public:
  // count bytes from data + offset; a null prefix or separator counts as empty. The bytes
  // are borrowed and must outlive the statement.
  QNTvecPrt(const void* data, int count, const char* prefix, const char* separator, int offset = 0);

  void apply(QNTprint& p) const override;

 private:
  const uint8_t* data_;
  int count_;
  const char* prefix_;
  const char* separator_;
};
