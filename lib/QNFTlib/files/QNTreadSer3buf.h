// A Serial3 reader over caller-owned memory, which must outlive it (an imported
// phonebook, records received whole). At the end of the memory, 1 to 7 bytes that
// cannot hold an item header read as a clean end. Not the owner of the memory.
#pragma once

#include <cstdint>

#include "QNFTlib/files/QNTreadSerial3.h"

class QNTreadSer3buf : public QNTreadSerial3 {
 public:
  // A negative count reads as no data.
  QNTreadSer3buf(const void* data, int32_t count)
      : at_(static_cast<const uint8_t*>(data)), left_(data != nullptr && count > 0 ? count : 0) {}

  // 0 (nothing consumed) when fewer than n bytes remain, else n.
  int read(int n, void* destination) override;
  int32_t left() const { return left_; }

 protected:
  int64_t remaining() override { return left_; }

 private:
  const uint8_t* at_;
  int32_t left_;
};
