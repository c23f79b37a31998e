/*
 * Appends one character per call, returning 1 even for a dropped NUL.
 */
#include "QNFTlib/qnstring/QNTstrdevext.h"

#include "QNFTlib/qnstring/QNTstr.h"

int QNTstrdevext::putc(int c) {
  if (target_ == nullptr) return 0;
  *target_ += static_cast<char>(c);
  return 1;
}
