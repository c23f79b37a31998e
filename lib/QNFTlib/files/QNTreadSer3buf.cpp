/*
 * Copies all n bytes or none, moving at_ and left_ together.
 */
#include "QNFTlib/files/QNTreadSer3buf.h"

#include <cstring>

int QNTreadSer3buf::read(int n, void* destination) {
  if (n <= 0 || left_ < n) return 0;
  std::memcpy(destination, at_, static_cast<size_t>(n));
  at_ += n;
  left_ -= n;
  return n;
}
