// A picture byte destination that collects everything in a memory block growing by
// doubling (102400 bytes at the first block). Not bounded: the caller limits what it
// encodes.
#pragma once

#include <memory>

#include "QNFTlib/picture/QNTpicDstBase.h"

class QNTpicDstMem : public QNTpicDstBase {
 public:
  static constexpr int kFirstCapacity = 102400;

  int write(const void* data, int count) override;
  // Hands the data (delete[]) and its length to the caller and forgets them.
  unsigned char* take(int& length);

  int capacity() const { return capacity_; }
  int length() const { return length_; }
  const unsigned char* data() const { return data_.get(); }

 private:
  std::unique_ptr<unsigned char[]> data_;
  int capacity_ = 0;
  int length_ = 0;
};
