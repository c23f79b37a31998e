/*
 * Serves block reads from one scratch buffer that only grows; each call overwrites the block
 * before.
 */
#include "QNFTlib/picture/QNTpicSrcBase.h"

const unsigned char* QNTpicSrcBase::readBlock(int& count) {
  if (count < 0) count = 0;
  if (count > bufferCapacity_) {
    buffer_.reset(new unsigned char[static_cast<size_t>(count)]);
    bufferCapacity_ = count;
  }
  count = read(buffer_.get(), count);
  return buffer_.get();
}
