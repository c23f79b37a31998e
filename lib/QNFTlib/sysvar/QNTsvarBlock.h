// A block system variable that stores its bytes itself (zeros unless initial bytes
// are given).
#pragma once

#include <cstdint>
#include <memory>

#include "QNFTlib/sysvar/QNTsvarfBlock.h"

class QNTsvarBlock : public QNTsvarfBlock {
 public:
  // initial: size bytes or null.
  QNTsvarBlock(const uint8_t* initial, int32_t size, int32_t id, const char* name);
  // Registers with manager at once.
  QNTsvarBlock(QNTsvarManager* manager, int32_t id, int32_t size, const char* name,
               const uint8_t* initial);

  // Compares size bytes; different bytes are copied and noted as a change.
  int set(const uint8_t* bytes) override;
  const uint8_t* get() const override { return data_.get(); }
  // 0 for a value above 255 or an index outside 0..size-1, else 1; a different byte
  // is noted as a change.
  int setByte(int index, uint32_t value);

 private:
  std::unique_ptr<uint8_t[]> data_;
};
