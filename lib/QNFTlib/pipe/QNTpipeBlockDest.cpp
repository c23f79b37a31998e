/*
 * Cuts the stream into blocks of blockSize_ bytes for writeBlock. Each process step runs feed over
 * the input and then flushPartial, which acts only after endOfInput has set ended_. Between steps,
 * fill_ bytes wait in block_, and written_ counts what writeBlock accepted.
 */
#include "QNFTlib/pipe/QNTpipeBlockDest.h"

#include <algorithm>
#include <cstring>

QNTpipeBlockDest::QNTpipeBlockDest(int blockSize)
    : block_(new uint8_t[blockSize < kMinBlockSize ? kMinBlockSize : blockSize]),
      blockSize_(blockSize < kMinBlockSize ? kMinBlockSize : blockSize) {}

int32_t QNTpipeBlockDest::writeBlock(const void*, int) { return 0; }

bool QNTpipeBlockDest::setBlockSize(int size) {
  // Swapping the buffer would lose the bytes already held in it.
  if (fill_ > 0) return false;
  blockSize_ = size < kMinBlockSize ? kMinBlockSize : size;
  block_.reset(new uint8_t[blockSize_]);
  return true;
}

bool QNTpipeBlockDest::writtenChanged(int& seen) const {
  if (seen == written_) return false;
  seen = written_;
  return true;
}

// With 128-byte blocks, 100 bytes held and 300 arriving, 28 bytes complete the held block, two
// blocks go straight from the input and the last 16 are kept.
int32_t QNTpipeBlockDest::feed(const uint8_t* data, int32_t n, int32_t& used) {
  while (used < n) {
    const int32_t remaining = n - used;
    if (fill_ > 0) {
      const int32_t k = std::min(blockSize_ - fill_, remaining);
      std::memcpy(block_.get() + fill_, data + used, static_cast<size_t>(k));
      fill_ += k;
      used += k;
      if (fill_ < blockSize_) continue;
      // The copied bytes already count as used, so after a failed write the full block stays held
      // here and not in the pipe.
      const int32_t r = writeBlock(block_.get(), blockSize_);
      if (r < 0) return r;
      written_ += blockSize_;
      fill_ = 0;
    } else if (remaining >= blockSize_) {
      const int32_t r = writeBlock(data + used, blockSize_);
      if (r < 0) return r;
      written_ += blockSize_;
      used += blockSize_;
    } else {
      std::memcpy(block_.get(), data + used, static_cast<size_t>(remaining));
      fill_ = remaining;
      used = n;
    }
  }
  return 0;
}

int32_t QNTpipeBlockDest::flushPartial() {
  if (!ended_ || fill_ == 0) return 0;
  const int32_t r = writeBlock(block_.get(), fill_);
  if (r < 0) return r;
  written_ += fill_;
  fill_ = 0;
  return 0;
}

int32_t QNTpipeBlockDest::process(QNTpipeSrc& in, QNTpipeDst&) {
  const int32_t a = in.sourceLen();
  int32_t used = 0;
  int32_t r = feed(in.sourcePtr(), a, used);
  if (r >= 0) r = flushPartial();
  // What was handed on is taken even after a failure, so that a later step never hands
  // the same bytes on twice.
  in.sourceRead(used);
  return r < 0 ? r : a;
}
