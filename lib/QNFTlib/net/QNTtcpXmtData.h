// A transmit item that owns its own copy of a byte block, so the caller's buffer may
// go as soon as the item is queued. Not for data produced while sending (derive from
// QNTtcpXmtDataBase for that).
#pragma once

#include <cstdint>
#include <memory>

#include "QNFTlib/net/QNTtcpXmtDataBase.h"

class QNTtcpXmtData : public QNTtcpXmtDataBase {
 public:
  // Null bytes or a length of 0 or less give an item that offers nothing.
  QNTtcpXmtData(const void* bytes, int32_t length);

  const uint8_t* data(int32_t& count) override;
  void consume(int32_t n) override;

 private:
  std::unique_ptr<uint8_t[]> copy_;
  const uint8_t* position_ = nullptr;
  int32_t remaining_ = 0;
};
