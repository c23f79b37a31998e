/*
 * Lends out a scratch buffer and writes from it when no other data is given.
 */
#include "QNFTlib/picture/QNTpicDstBase.h"

unsigned char* QNTpicDstBase::getBuffer(int size) {
  // The extra byte gives even size 0 a real buffer. Growing discards the old contents.
  if (size < 0) size = 0;
  if (size > bufferSize_ || !buffer_)
    buffer_.reset(new unsigned char[static_cast<size_t>(size) + 1]);
  bufferSize_ = size;
  return buffer_.get();
}

int QNTpicDstBase::writeFrom(const void* data, int count) {
  if (data != nullptr) return write(data, count);
  if (!buffer_ || bufferSize_ < count) return 0;
  return write(buffer_.get(), count);
}
