// The last stage of the programming chain: writes each 102400-byte block of the image to
// the device with one write and an fsync, then reports the percentage to its engine.
// With the engine's simulated time set it writes nothing and only waits. Not the owner
// of the device descriptor: the engine opens and closes it.
#pragma once

#include "QNFTlib/pipe/QNTpipeBlockDest.h"

class QNTvknSwUpdate;

class QNTvknSwUpdPrg : public QNTpipeBlockDest {
 public:
  QNTvknSwUpdPrg(QNTvknSwUpdate& engine, int fd, int blockSize);

  // 0, or -5832 when the block could not be written and synced.
  [[nodiscard]] int32_t writeBlock(const void* data, int len) override;

 private:
  QNTvknSwUpdate* engine_;
  int fd_;
};
