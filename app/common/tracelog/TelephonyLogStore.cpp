/*
 * Keeps the newest bytes by moving a write position round the ring and deriving the read position
 * from it and the fill after each append. Reading walks on local copies, so the text stays for the
 * next reader. Until reset has allocated the ring, append and readOut do nothing.
 */
#include "app/common/tracelog/TelephonyLogStore.h"

#include <cstdio>
#include <cstring>

TelephonyLogStore::TelephonyLogStore() { (void)mode_; }

void TelephonyLogStore::reset() {
  lock_.lock();
  if (!data_) data_ = std::make_unique<uint8_t[]>(kSize);
  writePos_ = readPos_ = fill_ = 0;
  lock_.unlock();
}

void TelephonyLogStore::release() {
  lock_.destroy();
  data_.reset();
  writePos_ = readPos_ = fill_ = 0;
}

void TelephonyLogStore::append(const uint8_t* data, int n) {
  if (!data_ || data == nullptr || n <= 0) return;
  if (n > kSize) {
    // Only the newest bytes can survive.
    data += n - kSize;
    n = kSize;
  }
  lock_.lock();
  // A block that meets the end is split: at write position 262000, 400 bytes put 144 at the end
  // and 256 at the start.
  const int first = n < kSize - writePos_ ? n : kSize - writePos_;
  std::memcpy(data_.get() + writePos_, data, static_cast<size_t>(first));
  if (n > first) std::memcpy(data_.get(), data + first, static_cast<size_t>(n - first));
  const bool wrapped = n > first || writePos_ + n == kSize;
  writePos_ = (writePos_ + n) % kSize;
  // One byte stays unused, so equal positions mean empty: a full ring with write position 256 has
  // its oldest byte at 257.
  fill_ = fill_ + n > kMaxFill ? kMaxFill : fill_ + n;
  // The oldest byte that survives.
  readPos_ = (writePos_ - fill_ + kSize) % kSize;
  if (wrapped && fill_ == kMaxFill && readPos_ < writePos_)
    std::printf("Reapos %d < writepos %d\n", readPos_, writePos_);
  if (writePos_ > kSize) std::printf("Writepos %d > size %d\n", writePos_, kSize);
  if (fill_ > kSize) std::printf("Fillsize %d > size %d\n", fill_, kSize);
  lock_.unlock();
}

int TelephonyLogStore::readOut(const std::function<void(const uint8_t*, int, bool)>& piece) {
  if (!data_) return 0;
  int pieces = 0;
  // Held while the callback runs, so appends from other threads wait for the whole readout.
  lock_.lock();
  const int savedRead = readPos_;
  const int savedFill = fill_;
  int left = fill_;
  int at = readPos_;
  uint8_t chunk[kPiece];
  while (left > 0) {
    const int n = left < kPiece ? left : kPiece;
    for (int i = 0; i < n; ++i) chunk[i] = data_[static_cast<size_t>((at + i) % kSize)];
    at = (at + n) % kSize;
    left -= n;
    ++pieces;
    piece(chunk, n, left == 0);
  }
  readPos_ = savedRead;
  fill_ = savedFill;
  lock_.unlock();
  return pieces;
}
