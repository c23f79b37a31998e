/*
 * Chains the two virtual transactions, so a failed write returns before the read buffer is
 * touched.
 */
#include "QNFTlib/drivers/QNTi2cBase.h"

int QNTi2cBase::writeRead(int address, const uint8_t* bytes, int count, uint8_t* buffer,
                          int readCount) {
  int result = write(address, bytes, count);
  return result != 0 ? result : read(address, buffer, readCount);
}
