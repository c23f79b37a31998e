/*
 * Moves the two marks of one array: a writer fills destPtr and then reports through destWritten, a
 * reader uses sourcePtr and then reports through sourceRead.
 */
#include "QNFTlib/pipe/QNTpipe.h"

#include <cstdio>
#include <cstring>

#include "QNFTlib/pipe/QNTpipeErrors.h"

// size_ must stay declared before data_, whose initialiser reads it.
QNTpipe::QNTpipe(int size) : size_(size < kMinSize ? kMinSize : size), data_(new uint8_t[size_]) {}

void QNTpipe::sourceRead(int n) {
  if (n == 0) return;
  if (n < 0 || n > write_ - read_) {
    std::fprintf(stderr, "QNTpipe::sourceRead(): len=%d myWr=%d myRd=%d\r\n", n, write_, read_);
    throw QNNpipeError::kThrowBadCount;
  }
  read_ += n;
  const int32_t left = write_ - read_;
  // memmove, because the ranges can overlap: taking 100 of 300 bytes moves the other 200 down by
  // 100.
  if (left > 0) std::memmove(data_.get(), data_.get() + read_, static_cast<size_t>(left));
  write_ = left;
  read_ = 0;
}

void QNTpipe::destWritten(int n) {
  if (n == 0) return;
  if (deadSink_) {
    std::fprintf(stderr, "QNTpipe::destWritten(): len=%d && deadsink\r\n", n);
    throw QNNpipeError::kThrowDeadSink;
  }
  if (n < 0 || n > size_ - write_) {
    std::fprintf(stderr, "QNTpipe::destWritten(): len=%d myBuflen=%d myRd=%d\r\n", n, size_, read_);
    throw QNNpipeError::kThrowBadCount;
  }
  write_ += n;
}
