// The log server's store: a byte ring of 256 KiB that keeps the newest log text (at
// most 262143 bytes; appending more drops the oldest) and reads it out, oldest byte
// first, in pieces of at most 1400 bytes without consuming it. Positions and fill
// change only under the store's recursive lock, one append or one piece at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "app/common/tracelog/CSemaphore.h"

class TelephonyLogStore {
 public:
  static constexpr int kSize = 262144;
  static constexpr int kMaxFill = kSize - 1;
  static constexpr int kPiece = 1400;

  TelephonyLogStore();
  // Allocates the ring, or empties it when it exists.
  void reset();
  // Destroys the lock and frees the ring (at the end of the server's life).
  void release();
  void append(const uint8_t* data, int n);
  // Calls piece(bytes, length, last) for every piece; nothing for an empty store.
  // The number of pieces.
  int readOut(const std::function<void(const uint8_t*, int, bool)>& piece);

  int fill() const { return fill_; }
  int writePos() const { return writePos_; }
  int readPos() const { return readPos_; }
  bool allocated() const { return data_ != nullptr; }

 private:
  int mode_ = 0;
  std::unique_ptr<uint8_t[]> data_;
  int writePos_ = 0;
  int readPos_ = 0;
  int fill_ = 0;
  CSemaphore lock_;
};
