/*
 * Appends each block to one buffer and reports an error once the total exceeds a positive limit.
 */
#include "QNFTlib/http/QNThttpPostMem.h"

#include "QNFTlib/http/QNThttpErrors.h"

int QNThttpPostMem::write(const char* data, int length) {
  if (data == nullptr) return 0;
  QNThttpBlock block{data, length};
  const int result = data_.append(block);
  if (result < 0) return result;
  return limit_ > 0 && limit_ < data_.length() ? QNNhttpError::kBodyTooLong : 0;
}
