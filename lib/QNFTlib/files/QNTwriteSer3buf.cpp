/*
 * Serial3 byte sink that passes each write on to the array.
 */
#include "QNFTlib/files/QNTwriteSer3buf.h"

#include "QNFTlib/containers/QNTbyteArray.h"

int QNTwriteSer3buf::write(int n, const void* data) {
  target_->append(data, n);
  return 0;
}
